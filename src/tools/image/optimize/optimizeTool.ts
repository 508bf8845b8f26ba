// The Optimize Image tool: every picture made smaller at the chosen quality, keeping its format.
import { optimizeImage } from '../../../engine/image';
import { BatchTool } from '../../../common/batchTool';
import { downloadLib } from '../../../engine/library/toolLibrary';
import {
  imageSpec,
  prefillResize,
  transformOptions,
  type ResizeOptions,
} from '../shared/imageBatch';

export interface OptimizeOptions extends ResizeOptions {
  readonly quality: number;
}

export const OPTIMIZE_DEFAULTS: OptimizeOptions = {
  suffix: { enabled: true, value: '-optimized' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  quality: 80,
  resize: false,
  resizeMethod: 'max-width',
  resizeMax: 1,
};

export const optimizeTool = new BatchTool<OptimizeOptions>({
  id: 'image-optimize',
  defaults: OPTIMIZE_DEFAULTS,
  ...imageSpec<OptimizeOptions>(),
  install: () => Promise.all(['pngquant', 'jpegoptim', 'magick'].map((name) => downloadLib(name))),
  async runFile(file, options) {
    const result = await optimizeImage(file.path, {
      ...transformOptions(file, options, options.resize),
      quality: options.quality,
    });
    return { path: result.newPath, size: result.newSize, note: result.note };
  },
  signal: (_options, fileCount) => ({ actionType: 'IMAGE_OPTIMIZE', fileCount }),
  onListed: (tool) => prefillResize(tool, (options) => options.resize),
});
