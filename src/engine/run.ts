// Running the programs of the engine on their declared road, with one failure value whatever
// the road: a `RunFailure` that carries the exit code (or the signal) and the error output.
import { Command, commands, type TerminatedPayload } from '../framework';
import { RunFailure, type ProgramEnd } from './failure';
import { commandOf, programPath, type ProgramName } from './programs';

export interface RunOptions {
  /** The folder the program runs in. */
  readonly cwd?: string;
  /** Error output counts as failing even with exit code 0 (ImageMagick's conversion). */
  readonly stderrFails?: boolean;
  /**
   * The job's stop. A program that has not started yet is not started; one spawned is killed.
   * A run to the end cannot be ended from the page: its result is not used.
   */
  readonly signal?: AbortSignal;
}

/** What a program that succeeded wrote. */
export interface Output {
  readonly stdout: string;
  readonly stderr: string;
}

/** Fails with the user's stop once `signal` is aborted. */
export function throwIfStopped(signal: AbortSignal | undefined): void {
  if (signal?.aborted === true) throw RunFailure.cancelled();
}

/** The failure of a program that ended as `end` (and wrote `stderr`), or none for a success. */
export function failureOf(
  program: string,
  end: TerminatedPayload & { stderr: string },
  stderrFails = false,
): RunFailure | undefined {
  const facts: ProgramEnd = { code: end.code, signal: end.signal, stderr: end.stderr };
  if (end.code === 0) {
    return stderrFails && end.stderr !== ''
      ? RunFailure.ofProgram(program, 'output', end.stderr.trimEnd(), facts)
      : undefined;
  }
  const kind = end.code === null ? 'signal' : 'exit';
  const message =
    end.stderr.trim() !== ''
      ? end.stderr.trimEnd()
      : end.code === null
        ? `the program was ended by signal ${end.signal}`
        : `the program ended with exit code ${end.code}`;
  return RunFailure.ofProgram(program, kind, message, facts);
}

// run_bin answers its failures as text in two fixed forms: "Failed to execute process: ..."
// when the program could not start, and "Command failed with status: <status>\nStderr: <err>"
// with the status "exit status: N" or "signal: N (NAME)". It is read here, once, into a value.
const RUN_BIN_FAILED = /^Command failed with status: ([^\n]*)\nStderr: ([\s\S]*)$/;

/** A rejection of `run_bin` as a failure. */
export function runBinFailure(program: string, rejection: unknown): RunFailure {
  const text = String(rejection);
  const failed = RUN_BIN_FAILED.exec(text);
  if (failed === null) {
    return RunFailure.ofProgram(program, 'start', text, { code: null, signal: null, stderr: '' });
  }
  const [, status = '', stderr = ''] = failed;
  const exit = /^exit status: (\d+)/.exec(status);
  const signal = /^signal: (\d+)/.exec(status);
  return RunFailure.ofProgram(program, exit === null ? 'signal' : 'exit', text, {
    code: exit === null ? null : Number(exit[1]),
    signal: signal === null ? null : Number(signal[1]),
    stderr,
  });
}

/**
 * Runs the program to its end and answers what it wrote; fails with a `RunFailure` when it
 * cannot start or does not succeed.
 */
export async function runProgram(
  name: ProgramName,
  args: readonly string[],
  options: RunOptions = {},
): Promise<Output> {
  throwIfStopped(options.signal);
  const command = commandOf(name);
  let output: Output;
  if (command === undefined) {
    const path = await programPath(name);
    try {
      const [stdout, stderr] = await commands.runBin(path, args);
      output = { stdout, stderr };
    } catch (rejection) {
      throw runBinFailure(name, rejection);
    }
  } else {
    const run = await Command.create(command, args, { cwd: options.cwd })
      .execute()
      .catch((rejection: unknown) => {
        throw RunFailure.ofProgram(name, 'start', String(rejection), {
          code: null,
          signal: null,
          stderr: '',
        });
      });
    const failure = failureOf(name, run, options.stderrFails);
    if (failure !== undefined) throw failure;
    output = { stdout: run.stdout, stderr: run.stderr };
  }
  // Stopped while it ran: what it made is not to be used.
  throwIfStopped(options.signal);
  return output;
}

/** What a spawned program reports while it runs and when it ends. */
export interface SpawnHandlers {
  /** One piece of output: a line, or up to a carriage return (progress lines). */
  readonly stdout?: (piece: string) => void;
  readonly stderr?: (piece: string) => void;
  /** Output that was no UTF-8. */
  readonly error?: (text: string) => void;
  /** Once, after all output. */
  readonly close: (end: TerminatedPayload) => void;
}

export interface Spawned {
  readonly pid: number;
  /** Ends the program (SIGKILL); nothing once it has ended. */
  kill(): Promise<void>;
}

/**
 * Starts a named program and resolves once it runs; fails with a `RunFailure` when it cannot
 * start. With `signal`, a stop while the program waits for its turn withdraws it (it never
 * starts and this fails as stopped) and a stop while it runs ends it with its processes.
 */
export async function spawnProgram(
  name: ProgramName,
  args: readonly string[],
  handlers: SpawnHandlers,
  options: Pick<RunOptions, 'cwd' | 'signal'> = {},
): Promise<Spawned> {
  const command = commandOf(name);
  if (command === undefined) throw new Error(`${name} runs only to its end`);
  throwIfStopped(options.signal);
  // The run's own name, by which the native queue withdraws or ends it.
  const runId = globalThis.crypto.randomUUID();
  const spawning = Command.create(command, args, { cwd: options.cwd, runId });
  const { stdout, stderr, error, close } = handlers;
  if (stdout !== undefined) spawning.stdout.on('data', stdout);
  if (stderr !== undefined) spawning.stderr.on('data', stderr);
  if (error !== undefined) spawning.on('error', error);
  const { signal } = options;
  const kill = async (): Promise<void> => void (await commands.cancelRun(runId));
  const stop = (): void => void kill().catch(() => undefined);
  spawning.on('close', (end) => {
    signal?.removeEventListener('abort', stop);
    close(end);
  });
  signal?.addEventListener('abort', stop, { once: true });
  let pid: number;
  try {
    ({ pid } = await spawning.spawn());
  } catch (rejection) {
    signal?.removeEventListener('abort', stop);
    throwIfStopped(signal);
    throw RunFailure.ofProgram(name, 'start', String(rejection), {
      code: null,
      signal: null,
      stderr: '',
    });
  }
  // A stop sent before the spawn reached the native side found nothing to stop.
  if (signal?.aborted === true) stop();
  return { pid, kill };
}
