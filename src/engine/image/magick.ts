// Running ImageMagick and the system's converter through their named shell commands.
import { Command, type ChildProcess } from '../../framework';
import { PROGRAM } from '../programs';

/** Why a finished run counts as failed, or undefined when it succeeded. */
export function runFailure(run: ChildProcess, { stderrFails = false } = {}): string | undefined {
  if (stderrFails && run.stderr !== '') return run.stderr;
  if (run.code === 0) return undefined;
  if (run.stderr !== '') return run.stderr;
  return run.code === null
    ? `the program was ended by signal ${run.signal}`
    : `the program ended with exit code ${run.code}`;
}

/** Runs ImageMagick with `args`; rejects with the start failure or the run's failure text. */
export async function runMagick(args: readonly string[]): Promise<void> {
  const run = await Command.create(PROGRAM.magick, args).execute();
  const failure = runFailure(run);
  if (failure !== undefined) throw failure;
}

/** ImageMagick's run as it finished; rejects only when it cannot start. */
export const executeMagick = (args: readonly string[]): Promise<ChildProcess> =>
  Command.create(PROGRAM.magick, args).execute();

/** The system converter: `input` to `format` at `output`. Rejects when the start is refused. */
export const executeSips = (format: string, input: string, output: string): Promise<ChildProcess> =>
  Command.create(PROGRAM.sips, ['-s', 'format', format, input, '--out', output]).execute();
