// The Convert Image tool's data and run, kept for the life of the tool window.
import { getErrorMessage } from '../../../common/errors';
import { info } from '../../../common/log';
import { extensionOf } from '../../../common/paths';
import { convertImageTo, convertToWebP } from '../../../engine/image';
import {
  dropRemovedRows,
  PICTURE_FILES,
  prefillResize,
  transformOptions,
} from '../../kit/pictures';
import { JobRunner } from '../../kit/runner';
import {
  CONVERT_DEFAULTS,
  resizes,
  targetAfterIntake,
  usesWebpEncoder,
  type ConvertOptions,
} from './options';

export const convertTool = new JobRunner<ConvertOptions>({
  id: 'image-convert',
  defaults: CONVERT_DEFAULTS,
  files: PICTURE_FILES,
  programs: () => ['magick', 'cwebp'],
  canRun: ({ options }) =>
    options.selectedFormat !== '' && !(resizes(options) && options.resizeMax === 0),
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const engine = transformOptions(file, options, resizes(options), job.signal);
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
  },
  onListed(tool) {
    const { seenExtensions, options } = tool.state.get();
    tool.state.set({ options: { ...options, selectedFormat: targetAfterIntake(seenExtensions) } });
    prefillResize(tool, resizes);
  },
  afterRun(tool) {
    // The converted originals are gone: their rows go, and with none left the tool starts
    // empty, ready for new files. A file that failed, or whose original could not be removed,
    // stays listed with its error or its note.
    const { options, outputFiles } = tool.state.get();
    if (options.removeOriginal && outputFiles.length > 0 && !dropRemovedRows(tool)) tool.reset();
  },
});
