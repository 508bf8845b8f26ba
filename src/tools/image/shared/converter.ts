// The system picture converter (our sips stand-in) that Flip and Rotate run themselves.
import type { CommonOptions } from '../../../common/batchTool';
import { Command } from '../../../framework';

export const SINGLE_DEFAULTS: CommonOptions = {
  suffix: { enabled: true, value: '' },
  outputFolder: 'Same folder',
  removeOriginal: false,
};

/** The converter ended without success: its exit code (none when a signal ended it) and output. */
export class ConverterFailure extends Error {
  constructor(
    readonly code: number | null,
    readonly output: string,
  ) {
    super(output !== '' ? output : `exit code ${String(code)}`);
  }
}

/** Runs the converter with `args`; a non-zero end fails with its error output. */
export async function runConverter(args: readonly string[]): Promise<void> {
  const run = await Command.create('exec-sips', args).execute();
  if (run.code !== 0) throw new ConverterFailure(run.code, run.stderr.trimEnd());
}
