// The Convert Font tool's data and run, kept for the life of the tool window.
import { convertSize } from '../../../common/convertSize';
import { error, info } from '../../../common/log';
import { nameOf } from '../../../common/paths';
import { convertFont } from '../../../engine/font';
import { SUPPORTED_FONT_FORMATS } from '../../../engine/formats';
import { JobRunner } from '../../kit/runner';
import { FONT_DEFAULTS, isFontTarget, targetAfterIntake, type FontOptions } from './options';

export const fontConvertTool = new JobRunner<FontOptions>({
  id: 'font-convert',
  defaults: FONT_DEFAULTS,
  // Every listed file is tried: FontForge may read what its name does not promise.
  files: { extensions: SUPPORTED_FONT_FORMATS, runsAll: true, subject: 'a font' },
  programs: () => ['woff2', 'fontforge'],
  canRun: ({ options }) => isFontTarget(options.selectedFormat),
  signal: (options, outputs) => ({ fileCount: outputs, toType: options.selectedFormat }),
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const format = options.selectedFormat;
      if (!isFontTarget(format)) throw new Error(`Unknown font format: ${format}`);
      const made = await convertFont(file.path, { ...options, format, signal: job.signal });
      return { path: made.path, size: made.size, note: made.note };
    },
  },
  onListed(tool) {
    const { seenExtensions, options } = tool.state.get();
    tool.state.set({ options: { ...options, selectedFormat: targetAfterIntake(seenExtensions) } });
  },
  onStart(tool, options) {
    info(`Converting ${tool.runnable().length} fonts to ${options.selectedFormat}...`);
  },
  onJobFailure(failure, path) {
    if (failure.kind !== 'cancelled') error(`Error converting ${nameOf(path)}: ${failure.message}`);
  },
  afterRun(_tool, run) {
    if (run.outputs.length > 0) info(`Total Converted size: ${convertSize(run.newTotal)}`);
  },
});
