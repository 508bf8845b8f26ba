// What the SVG tools show of a drawing at intake: the drawing itself as the row's picture, once
// its text has been checked. The web view never draws a drawing whose entities expand without
// bound, nor one too large to check quickly: such a row shows no picture, and its run fails
// with the reason.
import { getErrorMessage } from '../../common/errors';
import { info } from '../../common/log';
import { readDrawing } from '../../engine/svg/render';
import { runSvgTask } from '../../engine/svg/svgTasks';
import { convertFileSrc, fs } from '../../framework';
import type { FileExtras } from './files';

/** Drawings larger than this are not drawn in the list. */
const PREVIEW_BYTES = 8 << 20;

export async function describeDrawing(path: string): Promise<FileExtras> {
  try {
    if ((await fs.stat(path)).size > PREVIEW_BYTES) return {};
    await runSvgTask('check', await readDrawing(path));
    return { preview: convertFileSrc(path) };
  } catch (failure) {
    info(`A drawing is listed without its picture: ${getErrorMessage(failure)}`);
    return {};
  }
}
