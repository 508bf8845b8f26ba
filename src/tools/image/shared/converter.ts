// The system picture converter (our sips stand-in) that Flip and Rotate run themselves.
import type { CommonOptions } from '../../../common/batchTool';
import { Command } from '../../../framework';

export const SINGLE_DEFAULTS: CommonOptions = {
  suffix: { enabled: true, value: '' },
  outputFolder: 'Same folder',
  removeOriginal: false,
};

/** Runs the converter with `args`; a non-zero end fails with its error output. */
export async function runConverter(args: readonly string[]): Promise<void> {
  const run = await Command.create('exec-sips', args).execute();
  if (run.code !== 0) {
    throw new Error(run.stderr !== '' ? run.stderr.trimEnd() : `exit code ${String(run.code)}`);
  }
}
