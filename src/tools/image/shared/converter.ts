// The system picture converter (our sips stand-in) that Flip and Rotate run themselves.
import type { CommonOptions } from '../../../common/batchTool';
import { runProgram } from '../../../engine/run';

export const SINGLE_DEFAULTS: CommonOptions = {
  suffix: { enabled: true, value: '' },
  outputFolder: 'Same folder',
  removeOriginal: false,
};

/** Runs the converter with `args`; a start refused or an end without success fails. */
export async function runConverter(args: readonly string[]): Promise<void> {
  await runProgram('sipsEdit', args);
}
