// Output names that never overwrite: the counter slot of a name template and the search for
// the first free name. A name is taken only when the finished result is put under it, by a
// rename that never replaces: nothing sits under a final name while the work runs, so an
// interruption leaves no empty file behind, and of two jobs racing for one name the second
// moves on to the next one.
import { fs } from '../../framework';
import { joinOutput } from './folders';

/** The counter slot that a template builder places once. */
export const SLOT = '{}';

/**
 * The template with its slot filled for the `counter`th candidate: nothing for 0, then "(1)",
 * "(2)" and so on. The slot is the last "{}": the builders put it after the stem, the suffix or
 * the title, whose own braces stay ordinary characters.
 */
export function fillSlot(template: string, counter: number): string {
  const at = template.lastIndexOf(SLOT);
  const fill = counter === 0 ? '' : `(${counter})`;
  if (at < 0) return template;
  return template.slice(0, at) + fill + template.slice(at + SLOT.length);
}

/**
 * The first candidate of `template` for which nothing (file or folder) exists in `directory`;
 * the name alone. Only what the name will likely be: `placeUnique` takes the name itself.
 */
export async function generateUniqueName(template: string, directory: string): Promise<string> {
  for (let counter = 0; ; counter++) {
    const name = fillSlot(template, counter);
    if (!(await fs.exists(joinOutput(directory, name)))) return name;
  }
}

/**
 * Moves `from` (a finished file, or a folder in `directory` itself) under the first candidate
 * of `template` in `directory` that nothing has: each candidate is taken by a rename that never
 * replaces, and one taken by anyone else meanwhile sends it on to the next. Any other refusal
 * fails with the file service's text, `from` left where it was. The full path.
 */
export async function placeUnique(
  from: string,
  directory: string,
  template: string,
): Promise<string> {
  for (let counter = 0; ; counter++) {
    const target = joinOutput(directory, fillSlot(template, counter));
    if (await fs.renameNoReplace(from, target)) return target;
    // A template without a slot has one candidate only.
    if (!template.includes(SLOT)) throw new Error(`${target} exists already (os error 17)`);
  }
}

// ------------------------------------------------ the former reservations, kept for callers

/**
 * The templates of the paths `holdOutput` planned. Parallel jobs may plan one path, so an entry
 * stays after use; only the oldest go once there are many.
 */
const planned = new Map<string, { readonly directory: string; readonly template: string }>();
const PLANS_KEPT = 1024;

/**
 * The path the output of `template` in `directory` will likely take; nothing is made on disk.
 * A destination `{ held }` of this path is placed like `{ directory, template }`.
 * @deprecated Give the finishing step `{ directory, template }` and read the path it answers.
 */
export async function holdOutput(
  directory: string,
  template: string,
  _options: { folder?: boolean } = {},
): Promise<string> {
  const path = joinOutput(directory, await generateUniqueName(template, directory));
  planned.delete(path);
  planned.set(path, { directory, template });
  for (const oldest of planned.keys()) {
    if (planned.size <= PLANS_KEPT) break;
    planned.delete(oldest);
  }
  return path;
}

/**
 * Where a destination `{ held }` goes: its planned template, or, for a path from elsewhere,
 * that very name first and the counter after it (its own braces are no slot).
 */
export function heldDestination(held: string): { directory: string; template: string } {
  const plan = planned.get(held);
  if (plan !== undefined) return plan;
  const at = held.lastIndexOf('/');
  return { directory: held.slice(0, Math.max(at, 0)), template: `${held.slice(at + 1)}${SLOT}` };
}

/**
 * Nothing to give up: a planned name holds nothing on disk, and whatever is there now (maybe
 * another job's output) is not touched.
 * @deprecated Nothing is held any more.
 */
export const releaseHeld = (_target: string): Promise<void> => Promise.resolve();
