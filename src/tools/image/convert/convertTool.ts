// The Convert Image tool's data and run, kept for the life of the tool window.
import { convertImageTo, convertToWebP } from '../../../engine/image';
import { BatchTool, extensionOf } from '../../../common/batchTool';
import { getErrorMessage } from '../../../common/errors';
import { info } from '../../../common/log';
import { downloadLib, downloadWebp } from '../../../engine/library/toolLibrary';
import { imageSpec, prefillResize, transformOptions } from '../shared/imageBatch';
import {
  CONVERT_DEFAULTS,
  resizes,
  targetAfterIntake,
  usesWebpEncoder,
  type ConvertOptions,
} from './options';

export const convertTool = new BatchTool<ConvertOptions>({
  id: 'image-convert',
  defaults: CONVERT_DEFAULTS,
  ...imageSpec<ConvertOptions>(),
  install: () => Promise.all([downloadLib('magick'), downloadWebp()]),
  canRun: (options) =>
    options.selectedFormat !== '' && !(resizes(options) && options.resizeMax === 0),
  async runFile(file, options) {
    const engine = transformOptions(file, options, resizes(options));
    const target = options.selectedFormat;
    const result = usesWebpEncoder(target, extensionOf(file.name))
      ? await convertToWebP(file.path, engine).catch((failure: unknown) => {
          // The WebP encoder reads no CMYK or odd JPEGs: ImageMagick writes those.
          info(`${file.name}: ${getErrorMessage(failure)}; converting with ImageMagick`);
          return convertImageTo(file.path, { ...engine, format: target });
        })
      : await convertImageTo(file.path, { ...engine, format: target });
    return { path: result.newPath, size: result.newSize, note: result.note };
  },
  signal: (_options, fileCount) => ({ actionType: 'IMAGE_CONVERT', fileCount }),
  onListed(tool) {
    const { seenExtensions, options } = tool.state.get();
    tool.state.set({ options: { ...options, selectedFormat: targetAfterIntake(seenExtensions) } });
    prefillResize(tool, resizes);
  },
  afterRun(tool) {
    // The listed originals are gone: start empty, ready for new files.
    const { options, outputFiles } = tool.state.get();
    if (options.removeOriginal && outputFiles.length > 0) tool.reset();
  },
});
