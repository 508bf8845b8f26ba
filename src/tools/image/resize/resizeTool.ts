// The Resize Image tool: every picture scaled by the chosen method, each keeping its format.
import { convertImageTo } from '../../../engine/image';
import { BatchTool, extensionOf } from '../../../common/batchTool';
import { downloadLib } from '../../../engine/library/toolLibrary';
import {
  imageSpec,
  prefillResize,
  transformOptions,
  type ResizeOptions,
} from '../shared/imageBatch';

export const RESIZE_DEFAULTS: ResizeOptions = {
  suffix: { enabled: true, value: '-resized' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  resize: true,
  resizeMethod: 'max-width',
  resizeMax: 1,
};

export const resizeTool = new BatchTool<ResizeOptions>({
  id: 'image-resize',
  defaults: RESIZE_DEFAULTS,
  ...imageSpec<ResizeOptions>(),
  install: () => downloadLib('magick'),
  canRun: (options) => options.resizeMethod !== '' && options.resizeMax > 0,
  async runFile(file, options) {
    const result = await convertImageTo(file.path, {
      ...transformOptions(file, options, true),
      format: extensionOf(file.name),
    });
    return { path: result.newPath, size: result.newSize, note: result.note };
  },
  signal: (_options, fileCount) => ({ actionType: 'IMAGE_RESIZE', fileCount }),
  onListed: (tool) => prefillResize(tool, () => true),
});
