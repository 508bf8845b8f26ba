// The SVG Optimize tool: each drawing rewritten smaller in the page, no program started.
import { getErrorMessage } from '../../../common/errors';
import { convertSize } from '../../../common/convertSize';
import { error, info } from '../../../common/log';
import { getPathComponents } from '../../../common/paths';
import { writeOutput } from '../../../engine/output/writeOutput';
import { optimizeDrawing } from '../../../engine/svg/optimize';
import { readDrawing } from '../../../engine/svg/render';
import type { ListedFile } from '../../kit/files';
import type { CommonOptions, JobContext, JobOutput } from '../../kit/jobs';
import { emptyAfterRemoval } from '../../kit/pictures';
import { JobRunner } from '../../kit/runner';
import { describeDrawing } from '../../kit/drawings';
import { SVG_OPTIMIZE_DEFAULTS } from './svgOptimize';

async function optimizeOne(
  file: ListedFile,
  options: CommonOptions,
  job: JobContext,
): Promise<JobOutput> {
  try {
    const [, ext] = getPathComponents(file.path);
    const text = await readDrawing(file.path);
    info(`Optimizing ${file.name}...`);
    const optimized = new TextEncoder().encode(await optimizeDrawing(text));
    // With the original replaced in its own folder, the result takes its name once it is gone.
    const output = await writeOutput(
      file.path,
      ext,
      optimized,
      { ...options, signal: job.signal },
      {
        writing: (temp) => info(`Writing optimized SVG to ${temp}...`),
        removing: () => info(`Removing original file ${file.name}...`),
        removed: () => info(`Removed original file ${file.name}...`),
      },
    );
    info(`Optimized ${file.name} to ${convertSize(output.size)}`);
    return output;
  } catch (failure) {
    error(`Error optimizing svg: ${getErrorMessage(failure)}`);
    throw failure;
  }
}

export const svgOptimizeTool = new JobRunner<CommonOptions>({
  id: 'svg-optimize',
  defaults: SVG_OPTIMIZE_DEFAULTS,
  files: {
    extensions: ['svg'],
    runsAll: true,
    subject: 'an SVG drawing',
    describe: describeDrawing,
  },
  job: { kind: 'per-file', run: optimizeOne },
  onStart: (tool) => info(`Optimizing ${tool.runnable().length} SVGs...`),
  afterRun(tool, run) {
    info(`Total optimized size: ${convertSize(run.newTotal)}`);
    emptyAfterRemoval(tool);
  },
});
