// A picture's turn, read natively from its header (the page decodes no picture for it), and the
// lossless turn of a JPEG that cwebp, which ignores the orientation tag, then reads upright.
import { commands } from '../../framework';
import { info } from '../../common/log';
import { RunFailure } from '../failure';
import { jobTempFile } from '../output/jobFiles';
import { runProgram } from '../run';

export interface Turn {
  /** 1 for upright, also when the header says nothing of it. */
  readonly orientation: commands.PictureOrientation;
  /** The format the header shows; none when it could not be read. */
  readonly format?: commands.PictureFormat;
}

/** The turn of the picture at `path`, from its header. */
export async function turnOf(path: string): Promise<Turn> {
  const read = await commands.readPictureInfo(path);
  return read.ok ? { orientation: read.orientation, format: read.format } : { orientation: 1 };
}

/** jpegtran's operation for each orientation: the turn from the stored pixels to the seen ones. */
const TURNS: Readonly<Record<commands.PictureOrientation, readonly string[]>> = {
  1: [],
  2: ['-flip', 'horizontal'],
  3: ['-rotate', '180'],
  4: ['-flip', 'vertical'],
  5: ['-transpose'],
  6: ['-rotate', '90'],
  7: ['-transverse'],
  8: ['-rotate', '270'],
};

/**
 * The JPEG `file` turned upright without a new encoding, as a job file; none when jpegtran
 * cannot turn it losslessly (a size that is no multiple of its blocks).
 */
export async function turnJpegLosslessly(
  file: string,
  orientation: commands.PictureOrientation,
  jobId: string,
  name: string,
  signal?: AbortSignal,
): Promise<string | undefined> {
  const turned = await jobTempFile(jobId, `${name}.upright.jpg`);
  try {
    await runProgram(
      'jpegtran',
      ['-copy', 'none', '-perfect', ...TURNS[orientation], '-outfile', turned, file],
      { signal },
    );
    info(`Turned the picture upright without a new encoding (orientation ${orientation})`);
    return turned;
  } catch (failure) {
    if (
      failure instanceof RunFailure &&
      (failure.kind === 'start' || failure.kind === 'cancelled')
    ) {
      throw failure;
    }
    return undefined;
  }
}
