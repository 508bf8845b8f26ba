// Output names that never overwrite: the counter slot of a name template and the search for
// the first free name. A name is held for its job by creating it exclusively on disk, so no
// other job (of this page, another window or another program) can take it in the meantime.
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
 * the name alone. Only tests: use `reserveUniqueName` where the name is about to be written.
 */
export async function generateUniqueName(template: string, directory: string): Promise<string> {
  for (let counter = 0; ; counter++) {
    const name = fillSlot(template, counter);
    if (!(await fs.exists(joinOutput(directory, name)))) return name;
  }
}

/**
 * The first free candidate, made exclusively: as an empty file, or as an empty folder with
 * `folder` set. A candidate that appears between the test and the creation is skipped; any
 * other refusal fails with the file service's text. The name alone.
 */
export async function reserveUniqueName(
  template: string,
  directory: string,
  { folder = false } = {},
): Promise<string> {
  for (let counter = 0; ; counter++) {
    const name = fillSlot(template, counter);
    const target = joinOutput(directory, name);
    if (await fs.exists(target)) continue;
    try {
      if (folder) await fs.mkdir(target);
      else await fs.writeFile(target, new Uint8Array(), { createNew: true });
      return name;
    } catch (failure) {
      // Taken by someone else since the test: try the next candidate.
      if (await fs.exists(target)) continue;
      throw failure;
    }
  }
}

/**
 * Gives up a reservation whose job failed: removes the empty file (or empty folder) again.
 * Something written there meanwhile is left alone. Never fails.
 */
export async function releaseHeld(target: string): Promise<void> {
  try {
    const info = await fs.stat(target);
    if (info.isDirectory) await fs.remove(target);
    else if (info.size === 0) await fs.remove(target);
  } catch {
    // Nothing there, or not ours to remove: either way nothing is left to do.
  }
}

/**
 * Holds the first free name of `template` in `directory` for a job that names its output
 * before the work (an empty file, or an empty folder with `folder`); the full path.
 */
export async function holdOutput(
  directory: string,
  template: string,
  { folder = false } = {},
): Promise<string> {
  return joinOutput(directory, await reserveUniqueName(template, directory, { folder }));
}
