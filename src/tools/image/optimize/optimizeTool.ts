// The Optimize Image tool: every picture made smaller at the chosen quality, keeping its format.
import { optimizeImage } from '../../../engine/image';
import { commonDefaults } from '../../kit/jobs';
import {
  PICTURE_FILES,
  prefillResize,
  transformOptions,
  type ResizeOptions,
} from '../../kit/pictures';
import { JobRunner } from '../../kit/runner';

export interface OptimizeOptions extends ResizeOptions {
  readonly quality: number;
}

export const OPTIMIZE_DEFAULTS: OptimizeOptions = {
  ...commonDefaults('-optimized'),
  quality: 80,
  resize: false,
  resizeMethod: 'max-width',
  resizeMax: 1,
};

export const optimizeTool = new JobRunner<OptimizeOptions>({
  id: 'image-optimize',
  defaults: OPTIMIZE_DEFAULTS,
  files: PICTURE_FILES,
  programs: () => ['pngquant', 'jpegoptim', 'magick'],
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const result = await optimizeImage(file.path, {
        ...transformOptions(file, options, options.resize, job.signal),
        quality: options.quality,
      });
      return { path: result.newPath, size: result.newSize, note: result.note };
    },
  },
  onListed: (tool) => prefillResize(tool, (options) => options.resize),
});
