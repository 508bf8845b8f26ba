// One ffmpeg job from spawn to its single end report: progress from the error output, the
// result put in place after exit code 0, and nothing left behind after any other end. The six
// ffmpeg operations share its preamble: the program present, the input's parts, the job's
// private temporary file and the output-name template.
import type { TerminatedPayload } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents } from '../../common/paths';
import { causeText, RunFailure } from '../failure';
import { finishOutput } from '../output/finish';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { hasProgram } from '../programs';
import { progressOnce } from '../progressOnce';
import { spawnProgram, type Spawned } from '../run';
import { commandLine } from '../toolArgs';
import { percentageOf, readDuration, type ProgressRule } from './progress';
import type { MediaTransformHandle, MediaTransformOptions } from './types';

/** The input's parts and the job's private files, as every ffmpeg operation starts. */
export interface FfmpegPreamble {
  readonly input: string;
  readonly stem: string;
  readonly ext: string;
  readonly name: string;
  readonly jobId: string;
  /** The job's temporary file, which ffmpeg writes (the last argument). */
  readonly temp: string;
  /** The output-name template with its counter slot. */
  readonly template: string;
}

interface Parts {
  readonly stem: string;
  readonly ext: string;
  readonly name: string;
}

/**
 * Fails with the engine's text when the tool library has no ffmpeg; else splits the input
 * path and names the job's temporary file (`tempName`) and its output template (`template`).
 */
export async function ffmpegPreamble(
  input: string,
  naming: { tempName: (parts: Parts) => string; template: (parts: Parts) => string },
): Promise<FfmpegPreamble> {
  if (!(await hasProgram('ffmpeg'))) {
    throw RunFailure.step('FFmpeg binary not found after download');
  }
  const [stem, ext, name] = getPathComponents(input);
  const parts = { stem, ext, name };
  const jobId = newJobId();
  const temp = await jobTempFile(jobId, naming.tempName(parts));
  return { input, ...parts, jobId, temp, template: naming.template(parts) };
}

export interface FfmpegJob extends FfmpegPreamble {
  readonly options: MediaTransformOptions;
  readonly args: readonly string[];
  readonly lines: ProgressRule;
  /** A length fixed at the start (trim); else the input's length divided by `speed`. */
  readonly fixedLength?: number;
  readonly speed?: number;
  /** Waited for once the result is in place, before the job reports its end (a usage signal). */
  readonly placed?: () => Promise<void>;
  readonly messages: {
    readonly spawned: string;
    readonly finished: string;
    /** The removal line, given the input. */
    readonly removing: (input: string) => string;
    /** An error line after a non-zero end (audio), given the code. */
    readonly failedWithCode?: string;
  };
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

  const end = (code: number | null, path: string | null, note?: string): void => {
    if (state === 'ended') return;
    state = 'ended';
    if (note === undefined) options.onClose(code, path);
    else options.onClose(code, path, note);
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
      const finished = await finishOutput({
        result: job.temp,
        destination: {
          directory: await getOutputDir(options.outputFolder, job.input),
          template: job.template,
        },
        originals: [job.input],
        removeOriginal: options.removeOriginal,
        signal: options.signal,
        lines: {
          placed: (path) => info(`Output file path: ${path}`),
          removing: (input) => info(job.messages.removing(input)),
        },
      });
      progress.complete(finished.size);
      await job.placed?.().catch(() => undefined);
      end(0, finished.path, finished.note);
    } catch (failure) {
      error(`Error in process completion handler: ${causeText(failure)}`);
      await removeJobFiles(job.jobId);
      end(1, null);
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

  progress.report(0, 0);
  const child: Spawned = await spawnProgram(
    'ffmpeg',
    job.args,
    { stderr: readLine, close: (payload) => void closed(payload) },
    { signal: options.signal },
  );
  info(`${job.messages.spawned}${child.pid}`);

  return {
    async cancel() {
      // Once ffmpeg has ended there is nothing to kill: the job completes or has completed.
      if (state !== 'running') return;
      info(`Canceling process ${child.pid}`);
      await child.kill();
    },
  };
}

/** The command line of a job as the log shows it, with the input and output hidden. */
export function ffmpegCommandLine(args: readonly string[], input: string, temp: string): string {
  const hidden = new Map([
    [input, '"<input>"'],
    [temp, '"<output>"'],
  ]);
  return commandLine('"ffmpeg"', args, hidden);
}
