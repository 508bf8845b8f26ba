// What the SVG tools show of a file at intake: the drawing itself as the row's picture, once its
// text has been checked. The web view never draws a drawing whose entities expand without
// bound, one too large to check quickly, nor a raster picture past the pixel ceiling listed in
// an SVG tool: such a row shows no picture, and its run fails with the reason.
import { getErrorMessage } from '../../common/errors';
import { info } from '../../common/log';
import { readDrawing } from '../../engine/svg/render';
import { runSvgTask } from '../../engine/svg/svgTasks';
import { commands, convertFileSrc, fs } from '../../framework';
import type { FileExtras } from './files';

/** Drawings larger than this are not drawn in the list. */
const PREVIEW_BYTES = 8 << 20;

const SVG_ELEMENT = /<svg[\s>/]/;

export async function describeDrawing(path: string): Promise<FileExtras> {
  try {
    if ((await fs.stat(path)).size > PREVIEW_BYTES) return {};
    // A picture of a kind the header reader knows is no drawing: shown only within the ceiling.
    const picture = await commands.readPictureInfo(path);
    if (picture.ok) return { preview: convertFileSrc(path) };
    if (picture.kind === 'too-large') return {};
    const text = await readDrawing(path);
    if (!SVG_ELEMENT.test(text)) return {};
    await runSvgTask('check', text);
    return { preview: convertFileSrc(path) };
  } catch (failure) {
    info(`A drawing is listed without its picture: ${getErrorMessage(failure)}`);
    return {};
  }
}
