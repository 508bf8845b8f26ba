// One ffmpeg job from spawn to its single end report: progress from the error output, the
// result moved into place after exit code 0, and nothing left behind after any other end.
import { Command, fs, type Child, type TerminatedPayload } from '../../framework';
import { error, info } from '../../common/log';
import { getOutputDir } from '../output/folders';
import { placeOutput } from '../output/finish';
import { removeJobFiles } from '../output/jobFiles';
import { progressOnce } from '../progressOnce';
import { causeText, commandLine } from '../toolArgs';
import { FFMPEG, libraryPath, PROGRAM } from '../programs';
import { percentageOf, readDuration, type ProgressRule } from './progress';
import type { MediaTransformHandle, MediaTransformOptions } from './types';

/** What to do when the input cannot be removed after the result is in place. */
export type RemovalFailure = 'log' | 'ignore' | 'fail';

export interface FfmpegJob {
  readonly input: string;
  readonly options: MediaTransformOptions;
  readonly jobId: string;
  /** The job's temporary file, which ffmpeg writes (the last argument). */
  readonly temp: string;
  readonly args: readonly string[];
  readonly template: string;
  readonly lines: ProgressRule;
  /** A length fixed at the start (trim); else the input's length divided by `speed`. */
  readonly fixedLength?: number;
  readonly speed?: number;
  readonly removalFailure: RemovalFailure;
  readonly messages: {
    readonly spawned: string;
    readonly finished: string;
    /** The removal line, given the input. */
    readonly removing: (input: string) => string;
    /** An error line after a non-zero end (audio), given the code. */
    readonly failedWithCode?: string;
  };
  /** Runs after the result is in place and before `onClose` (the trim's usage signal). */
  readonly afterPlaced?: () => Promise<void>;
}

type State = 'running' | 'finishing' | 'ended';

/**
 * Spawns ffmpeg for `job` and resolves with its handle once it runs; rejects when it cannot
 * start (then `onClose` is never called). Files waiting for the tool queue report 0 first.
 */
export async function startFfmpegJob(job: FfmpegJob): Promise<MediaTransformHandle> {
  const { options } = job;
  const progress = progressOnce((percentage: number, newSize: number) =>
    options.progress({ percentage, newSize }),
  );
  let length = job.fixedLength;
  let state: State = 'running';
  let child: Child | undefined;

  const end = (code: number | null, path: string | null): void => {
    if (state === 'ended') return;
    state = 'ended';
    options.onClose(code, path);
  };

  const readLine = (line: string): void => {
    try {
      const duration = readDuration(line);
      if (duration !== undefined) {
        const speed = job.speed ?? 1;
        if (job.fixedLength === undefined) length = duration / speed;
        info(`Estimated duration: ${(duration / 60 / speed).toFixed(2)} minutes`);
        return;
      }
      if (!job.lines.isProgressLine(line)) return;
      progress.report(percentageOf(line, length, job.lines), job.lines.sizeOf(line));
    } catch (failure) {
      error(`Error processing progress data: ${causeText(failure)}`);
    }
  };

  const finish = async (): Promise<void> => {
    state = 'finishing';
    try {
      const folder = await getOutputDir(options.outputFolder, job.input);
      const placed = await placeOutput({
        result: job.temp,
        directory: folder,
        template: job.template,
        input: job.input,
        removeOriginal: options.removeOriginal,
      });
      info(`Output file path: ${placed.path}`);
      if (options.removeOriginal && !placed.replacedInput) await removeInput();
      await job.afterPlaced?.();
      progress.complete((await fs.stat(placed.path)).size);
      end(0, placed.path);
    } catch (failure) {
      error(`Error in process completion handler: ${causeText(failure)}`);
      end(1, null);
    }
  };

  const removeInput = async (): Promise<void> => {
    info(job.messages.removing(job.input));
    try {
      await fs.remove(job.input);
    } catch (failure) {
      if (job.removalFailure === 'fail') throw failure;
      if (job.removalFailure === 'log')
        error(`Failed to remove original file: ${causeText(failure)}`);
    }
  };

  const closed = async ({ code }: TerminatedPayload): Promise<void> => {
    info(`${job.messages.finished}${code ?? 'null'}`);
    if (code === 0) return finish();
    if (job.messages.failedWithCode !== undefined)
      error(`${job.messages.failedWithCode}${code ?? 'null'}`);
    // A killed or failed run leaves no partial file behind.
    await removeJobFiles(job.jobId);
    end(code, null);
  };

  const command = Command.create(PROGRAM.ffmpeg, job.args);
  command.stderr.on('data', readLine);
  command.on('close', (payload) => void closed(payload));
  progress.report(0, 0);
  child = await command.spawn();
  info(`${job.messages.spawned}${child.pid}`);

  return {
    async cancel() {
      // Once ffmpeg has ended there is nothing to kill: the job completes or has completed.
      if (state !== 'running' || child === undefined) return;
      info(`Canceling process ${child.pid}`);
      await child.kill();
    },
  };
}

/** Fails with the engine's text when the tool library has no ffmpeg. */
export async function requireFfmpeg(): Promise<void> {
  if (!(await fs.exists(await libraryPath(FFMPEG)))) {
    throw new Error('FFmpeg binary not found after download');
  }
}

/** The command line of a job as the log shows it, with the input and output hidden. */
export function ffmpegCommandLine(args: readonly string[], input: string, temp: string): string {
  const hidden = new Map([
    [input, '"<input>"'],
    [temp, '"<output>"'],
  ]);
  return commandLine('"ffmpeg"', args, hidden);
}
