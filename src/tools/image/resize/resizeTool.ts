// The Resize Image tool: every picture scaled by the chosen method, each keeping its format.
import { extensionOf } from '../../../common/paths';
import { convertImageTo } from '../../../engine/image';
import { commonDefaults } from '../../kit/jobs';
import {
  PICTURE_FILES,
  prefillResize,
  transformOptions,
  type ResizeOptions,
} from '../../kit/pictures';
import { JobRunner } from '../../kit/runner';

export const RESIZE_DEFAULTS: ResizeOptions = {
  ...commonDefaults('-resized'),
  resize: true,
  resizeMethod: 'max-width',
  resizeMax: 1,
};

export const resizeTool = new JobRunner<ResizeOptions>({
  id: 'image-resize',
  defaults: RESIZE_DEFAULTS,
  files: PICTURE_FILES,
  programs: () => ['magick'],
  canRun: ({ options }) => options.resizeMethod !== '' && options.resizeMax > 0,
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const result = await convertImageTo(file.path, {
        ...transformOptions(file, options, true, job.signal),
        format: extensionOf(file.name),
      });
      return { path: result.newPath, size: result.newSize, note: result.note };
    },
  },
  onListed: (tool) => prefillResize(tool, () => true),
});
