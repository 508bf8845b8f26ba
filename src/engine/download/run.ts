// One download run of yt-dlp: from its checks to its single completion call.
import type { TerminatedPayload } from '../../framework';
import { error, info } from '../../common/log';
import { getTempFile } from '../../common/tempFiles';
import { causeText, RunFailure } from '../failure';
import { finishOutput } from '../output/finish';
import { generateUniqueName } from '../output/uniqueName';
import { getOutputDir, joinOutput } from '../output/folders';
import { newJobId, removeJobFiles } from '../output/jobFiles';
import { hasProgram, programPath, type ProgramName } from '../programs';
import { progressOnce } from '../progressOnce';
import { runProgram, spawnProgram, type Spawned } from '../run';
import { commandLine, literalPercent } from '../toolArgs';
import { downloadProgress, titleStem } from './names';
import type { DownloadCallbacks, DownloadHandle } from './types';

/** One download's yt-dlp call: the variant's `selection` between the options every download has. */
function ytDlpArguments(
  selection: readonly string[],
  ffmpeg: string,
  temp: string,
  url: string,
): string[] {
  return [
    // A user's own yt-dlp configuration must not change what the tool runs.
    '--ignore-config',
    ...selection,
    '--progress',
    '--ffmpeg-location',
    ffmpeg,
    '--output',
    temp,
    // The address can never be read as an option.
    '--',
    url,
  ];
}

/** How the three download functions differ: their checks, names and log lines. */
export interface DownloadVariant {
  readonly startLines: readonly string[];
  /** Programs that must be in the tool library, and the failure text when one is not. */
  readonly checks: ReadonlyArray<{ program: ProgramName; missing: string }>;
  /** The audio download names its files before it checks its programs. */
  readonly namesFirst: boolean;
  readonly extension: string;
  /** The file's stem when the title gives none. */
  readonly untitled: string;
  /** The temporary file's name: it begins with the run's private id. */
  readonly tempName: (id: string, chosen: string) => string;
  /** yt-dlp's options that choose what is fetched and how it is made (format, extraction). */
  readonly selection: readonly string[];
  readonly pathLines: (output: string, temp: string) => string[];
  readonly commandLine: (line: string) => string;
  /** yt-dlp's output pieces are logged (audio), and where progress is looked for. */
  readonly logsOutput: boolean;
  readonly anchoredProgress: boolean;
  readonly started: string;
  readonly errorLine: string;
  readonly closeLines: (payload: TerminatedPayload) => string[];
  readonly canceledLine: string;
  readonly reportsMove: boolean;
  readonly cancelLines: { start: string; done: (pid: number) => string; failed: string };
  /** A kill script that cannot start: rethrown, wrapped, or swallowed. */
  readonly cancelFailure: 'rethrow' | 'wrap' | 'swallow';
}

export interface DownloadRequest extends DownloadCallbacks {
  readonly url: string;
  readonly outputFolder: string;
  readonly title: string;
  /** The run's stop: a download still waiting for its turn never runs, a running one ends. */
  readonly signal?: AbortSignal;
}

async function requirePrograms(checks: DownloadVariant['checks']): Promise<void> {
  for (const check of checks) {
    if (!(await hasProgram(check.program))) throw RunFailure.step(check.missing);
  }
}

/**
 * Starts the download and resolves with its handle once yt-dlp runs. A run that cannot start
 * calls `completion(true)` and rejects; every started run ends with exactly one completion.
 */
export async function startDownload(
  variant: DownloadVariant,
  request: DownloadRequest,
): Promise<DownloadHandle> {
  const jobId = newJobId();
  let ended = false;
  // The name the file will likely take; it is taken only once the download is whole.
  let output: string | undefined;
  let destination = { directory: '', template: '' };
  let child: Spawned | undefined;
  const progress = progressOnce((percentage: number) => request.progress(percentage));
  const complete = (canceled: boolean): void => {
    if (ended) return;
    ended = true;
    request.completion(canceled);
  };
  // Nothing of a run that did not finish stays: none of yt-dlp's files.
  const cleanUp = (): Promise<void> => removeJobFiles(jobId);

  const closed = async (payload: TerminatedPayload): Promise<void> => {
    for (const line of variant.closeLines(payload)) info(line);
    // A run that already reported an error keeps nothing of what yt-dlp wrote.
    if (ended || output === undefined) return cleanUp();
    if (payload.signal === 9) {
      info(variant.canceledLine);
      await cleanUp();
      return complete(true);
    }
    try {
      const finished = await finishOutput({
        result: await getTempFile(variant.tempName(jobId, chosen)),
        destination,
        originals: [],
        removeOriginal: false,
        signal: request.signal,
      });
      output = finished.path;
    } catch (failure) {
      if (variant.reportsMove) error(`Failed to process downloaded file: ${causeText(failure)}`);
      await cleanUp();
      return complete(true);
    }
    if (variant.reportsMove) info('Successfully moved downloaded file to output location');
    await removeJobFiles(jobId);
    progress.complete();
    complete(false);
  };

  let chosen = '';
  const name = async (): Promise<string> => {
    const folder = await getOutputDir(request.outputFolder);
    if (folder === '') throw RunFailure.step('Failed to determine output directory');
    const stem = titleStem(request.title, variant.untitled);
    destination = { directory: folder, template: `${stem}{}.${variant.extension}` };
    chosen = await generateUniqueName(destination.template, folder);
    output = joinOutput(folder, chosen);
    const temp = await getTempFile(variant.tempName(jobId, chosen));
    for (const line of variant.pathLines(output, temp)) info(line);
    return temp;
  };

  try {
    for (const line of variant.startLines) info(line);
    let temp: string;
    if (variant.namesFirst) {
      temp = await name();
      await requirePrograms(variant.checks);
    } else {
      await requirePrograms(variant.checks);
      temp = await name();
    }
    const args = ytDlpArguments(
      variant.selection,
      await programPath('ffmpeg'),
      literalPercent(temp),
      request.url,
    );
    const hidden = new Map([
      [literalPercent(temp), '<output>'],
      [request.url, '<address>'],
    ]);
    info(variant.commandLine(commandLine('"yt-dlp_macos"', args, hidden)));
    progress.report(0);
    child = await spawnProgram(
      'ytDlp',
      args,
      {
        stdout: (piece) => {
          if (variant.logsOutput) info(`Download progress data: ${piece}`);
          const value = downloadProgress(piece, variant.anchoredProgress);
          if (value === undefined) return;
          if (variant.logsOutput) info(`Download progress: ${value}%`);
          progress.report(value);
        },
        stderr: (piece) => {
          if (variant.logsOutput) info(`Download stderr data: ${piece}`);
        },
        error: (text) => {
          error(`${variant.errorLine}${text}`);
          complete(true);
        },
        close: (payload) => void closed(payload),
      },
      { signal: request.signal },
    );
    info(`${variant.started}${child.pid}`);
  } catch (failure) {
    await cleanUp();
    complete(true);
    throw failure;
  }

  const pid = child.pid;
  return {
    // Where the file is once placed; before that, the name it will likely take.
    get output() {
      return output as string;
    },
    async cancel() {
      // After the end the id may belong to another process.
      if (ended) return;
      info(`${variant.cancelLines.start}${pid}`);
      try {
        // yt-dlp starts ffmpeg: the script ends the whole tree. How it ended is not looked at.
        await runProgram('killAll', [String(pid)]).catch((failure: unknown) => {
          if (failure instanceof RunFailure && failure.kind === 'start') throw failure;
        });
        info(variant.cancelLines.done(pid));
      } catch (failure) {
        error(`${variant.cancelLines.failed}${pid}: ${causeText(failure)}`);
        if (variant.cancelFailure === 'rethrow') throw failure;
        if (variant.cancelFailure === 'wrap')
          throw RunFailure.of('Failed to cancel download: ', failure);
      }
    },
  };
}
