// The one finishing step of every engine job: the result is put in place under its output
// name, and only then do the originals go, when the user asked for that: to the user's trash
// where their file system has one, as the file managers do, else deleted. The output name is
// taken only here, by a rename that never replaces (the next free name when it is taken), so
// before the result is in place a failure (or a stop) leaves the originals untouched and
// nothing under a final name. An original that cannot be removed after that leaves the result
// counted as made: the failure is logged and comes back as a note for the job's row.
import { fs } from '../../framework';
import { error } from '../../common/log';
import { loggedPath } from '../../common/logPaths';
import { moveFile, partialPath } from '../../common/tempFiles';
import { causeText } from '../failure';
import { classified, outputProblem, removalReason } from '../failureSentence';
import { throwIfStopped } from '../run';
import { joinOutput } from './folders';
import { fillSlot, heldDestination, placeUnique } from './uniqueName';

/**
 * Where a result goes: the first free name of a template in a folder. `held` is a path that
 * `holdOutput` planned, placed the same way (kept for its callers).
 */
export type Destination =
  | { readonly directory: string; readonly template: string }
  | { readonly held: string };

/** The operation's own log lines around the finish. */
export interface FinishLines {
  readonly placed?: (path: string) => void;
  readonly removing?: (original: string) => void;
  readonly removed?: (original: string) => void;
}

export interface FinishRequest {
  /**
   * The finished result: a file in the temporary folder or beside its outputs, or a folder
   * made beside its outputs under a private name (a folder of pages).
   */
  readonly result: string;
  readonly destination: Destination;
  /** The inputs the result was made from. */
  readonly originals: readonly string[];
  /** The user asked for the originals to go once the result is in place. */
  readonly removeOriginal: boolean;
  /** A stop before the result is in place ends the job with nothing placed. */
  readonly signal?: AbortSignal;
  readonly lines?: FinishLines;
}

export interface Finished {
  /** The full path of the output. */
  readonly path: string;
  /** Its size in bytes as the file system reports it. */
  readonly size: number;
  /** The result took its original's own name, freed by the original's removal. */
  readonly replacedInput: boolean;
  /** Why an original the user wanted gone is still there. */
  readonly note?: string;
}

async function place(request: FinishRequest): Promise<{ path: string; replacedInput: boolean }> {
  const { result } = request;
  const { directory, template } =
    'held' in request.destination ? heldDestination(request.destination.held) : request.destination;
  throwIfStopped(request.signal);
  try {
    // The result that is to take its original's own name waits beside it under a private name
    // until the original is in the trash: the original is never overwritten.
    const first = joinOutput(directory, fillSlot(template, 0));
    if (
      request.removeOriginal &&
      request.originals.length === 1 &&
      request.originals[0] === first
    ) {
      const staged = partialPath(first);
      await moveFile(result, staged);
      return { path: staged, replacedInput: true };
    }
    return { path: await placeUnique(result, directory, template), replacedInput: false };
  } catch (failure) {
    throw classified(failure, outputProblem);
  }
}

/**
 * The result waiting beside its original takes the original's name once that is free, else
 * (the original stayed, or something took the name meanwhile) the next free name.
 */
async function takeOriginalName(
  staged: string,
  { directory, template }: { readonly directory: string; readonly template: string },
): Promise<{ path: string; replacedInput: boolean }> {
  const first = joinOutput(directory, fillSlot(template, 0));
  if (await fs.renameNoReplace(staged, first).catch(() => false)) {
    return { path: first, replacedInput: true };
  }
  const path = await placeUnique(staged, directory, template).catch((failure: unknown) => {
    throw classified(failure, outputProblem);
  });
  return { path, replacedInput: false };
}

/**
 * Puts the result in place, then removes the originals when asked. Fails, with the originals
 * untouched, the result where it was and nothing under an output name, while the result is not
 * in place yet; after that only when a result waiting beside the original it replaces can take
 * no name in that folder at all (the original is in the trash then, the result whole under its
 * private name).
 */
export async function finishOutput(request: FinishRequest): Promise<Finished> {
  let placed = await place(request);
  if (!placed.replacedInput) request.lines?.placed?.(placed.path);
  const notes: string[] = [];
  if (request.removeOriginal) {
    for (const original of request.originals) {
      request.lines?.removing?.(original);
      try {
        await fs.moveToTrash(original);
        request.lines?.removed?.(original);
      } catch (failure) {
        error(`Failed to remove original file ${loggedPath(original)}: ${causeText(failure)}`);
        // A row names its one original already; a merge names which of its originals stayed.
        const which = request.originals.length === 1 ? 'The original' : nameOf(original);
        notes.push(`${which} could not be removed${removalReason(failure)}`);
      }
    }
  }
  if (placed.replacedInput) {
    const { destination } = request;
    placed = await takeOriginalName(
      placed.path,
      'held' in destination ? heldDestination(destination.held) : destination,
    );
    request.lines?.placed?.(placed.path);
  }
  const size = await fs
    .stat(placed.path)
    .then((status) => status.size)
    .catch(() => 0);
  return { ...placed, size, ...(notes.length > 0 ? { note: notes.join('; ') } : {}) };
}

const nameOf = (path: string): string => path.slice(path.lastIndexOf('/') + 1);
