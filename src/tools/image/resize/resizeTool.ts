// The Resize Image tool: every picture scaled by the chosen method, each keeping its format.
import { extensionOf } from '../../../common/paths';
import { convertImageTo } from '../../../engine/image';
import { commonDefaults } from '../../kit/jobs';
import {
  PICTURE_FILES,
  prefillResize,
  transformOptions,
  unmeasured,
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
  // A picture of unknown size has no value to propose: the run waits until it is taken off
  // the list rather than scale it to a value no picture gave.
  canRun: ({ options, files }) =>
    options.resizeMethod !== '' && options.resizeMax > 0 && unmeasured(files).length === 0,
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
