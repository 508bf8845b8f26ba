// The SVG Optimize tool: each drawing rewritten smaller in the page, no program started.
import { BatchTool } from '../../../common/batchTool';
import { getErrorMessage } from '../../../common/errors';
import { error, info } from '../../../common/log';
import { convertSize } from '../../../common/convertSize';
import { getPathComponents } from '../../../common/paths';
import { convertFileSrc, fs } from '../../../framework';
import { emptyAfterRemoval } from '../shared/imageBatch';
import { writeOutput } from '../../../engine/output/writeOutput';
import { optimizeSvg, SVG_OPTIMIZE_DEFAULTS } from './svgOptimize';

export const svgOptimizeTool = new BatchTool({
  id: 'svg-optimize',
  defaults: SVG_OPTIMIZE_DEFAULTS,
  extensions: ['svg'],
  runsAllFiles: true,
  describe: async (path) => ({ preview: convertFileSrc(path), width: 0, height: 0 }),
  async runFile(file, options) {
    try {
      const [, ext] = getPathComponents(file.path);
      const text = new TextDecoder('utf-8', { fatal: false }).decode(await fs.readFile(file.path));
      info(`Optimizing ${file.name}...`);
      const optimized = new TextEncoder().encode(optimizeSvg(text));
      // With the original replaced in its own folder, the result takes its name in one step.
      const output = await writeOutput(file.path, ext, optimized, options, {
        writing: (temp) => info(`Writing optimized SVG to ${temp}...`),
        removing: () => info(`Removing original file ${file.name}...`),
        removed: () => info(`Removed original file ${file.name}...`),
      });
      info(`Optimized ${file.name} to ${convertSize(output.size)}`);
      return output;
    } catch (failure) {
      error(`Error optimizing svg: ${getErrorMessage(failure)}`);
      throw failure;
    }
  },
  signal: (_options, fileCount) => ({ actionType: 'SVG_OPTIMIZE', fileCount }),
  onStart: (files) => info(`Optimizing ${files.length} SVGs...`),
  afterRun(tool, run) {
    info(`Total optimized size: ${convertSize(run.newTotal)}`);
    emptyAfterRemoval(tool);
  },
});
