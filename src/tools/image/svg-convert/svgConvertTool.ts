// The SVG Convert tool: each drawing rendered by librsvg off the page and written as PNG, JPEG,
// PDF or ICO.
import { convertSize } from '../../../common/convertSize';
import { getErrorMessage } from '../../../common/errors';
import { error, info } from '../../../common/log';
import { convertSvg, type SvgTarget } from '../../../engine/svg/render';
import { describeDrawing } from '../../kit/drawings';
import { emptyAfterRemoval } from '../../kit/pictures';
import { JobRunner } from '../../kit/runner';
import { SVG_CONVERT_DEFAULTS, type SvgConvertOptions } from './svgConvert';

export const svgConvertTool = new JobRunner<SvgConvertOptions>({
  id: 'svg-convert',
  defaults: SVG_CONVERT_DEFAULTS,
  files: {
    extensions: ['svg'],
    runsAll: true,
    subject: 'an SVG drawing',
    describe: describeDrawing,
  },
  // librsvg's rsvg-convert comes in the ImageMagick archive, which also writes JPEG and ICO.
  programs: () => ['magick'],
  canRun: ({ options }) => options.selectedFormat !== '',
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const target = options.selectedFormat as SvgTarget;
      info(`Converting ${file.name} to ${target}...`);
      try {
        const output = await convertSvg(file.path, {
          ...options,
          target,
          signal: job.signal,
        });
        info(`Output file path: ${output.path}`);
        return output;
      } catch (failure) {
        error(`Error converting ${file.name} to ${target}: ${getErrorMessage(failure)}`);
        throw failure;
      }
    },
  },
  signal: (options, fileCount) => ({ fileCount, toType: options.selectedFormat }),
  onStart: (tool, options) =>
    info(`Converting ${tool.runnable().length} SVGs to ${options.selectedFormat}...`),
  afterRun(tool, run) {
    if (run.outputs.length > 0) info(`Total Converted size: ${convertSize(run.newTotal)}`);
    emptyAfterRemoval(tool);
  },
});
