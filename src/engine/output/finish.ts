// Putting a finished result in place. The result is whole under its final name before the input
// is touched; a result that takes the input's own name replaces it with one rename, so the
// original exists until the instant it is replaced.
import { moveFile } from '../../common/tempFiles';
import { joinOutput } from './folders';
import { fillSlot, releaseReservation, reserveUniqueName } from './uniqueName';

export interface Placement {
  /** The full path of the output. */
  readonly path: string;
  /** The result took the input's own name: the input is gone and must not be removed again. */
  readonly replacedInput: boolean;
}

export interface PlaceRequest {
  /** The finished result (as a rule in the temporary folder). */
  readonly result: string;
  /** The output folder and the name template with its counter slot. */
  readonly directory: string;
  readonly template: string;
  /** The job's input, and whether the user asked to remove it. */
  readonly input?: string;
  readonly removeOriginal?: boolean;
}

/**
 * The finishing step of a job that worked through a temporary file: the first free name of
 * the template is reserved and the result moved there. When the input is to be removed and the
 * template's first name is the input itself, the result replaces the input in place instead.
 * On failure nothing is left under a reserved name and the input is untouched.
 */
export async function placeOutput(request: PlaceRequest): Promise<Placement> {
  const first = joinOutput(request.directory, fillSlot(request.template, 0));
  if (request.removeOriginal === true && request.input === first) {
    await moveFile(request.result, first);
    return { path: first, replacedInput: true };
  }
  const target = joinOutput(
    request.directory,
    await reserveUniqueName(request.template, request.directory),
  );
  try {
    await moveFile(request.result, target);
  } catch (failure) {
    await releaseReservation(target);
    throw failure;
  }
  return { path: target, replacedInput: false };
}
