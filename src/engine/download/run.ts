// One download run of yt-dlp: from the installs to its single completion call.
import { Command, fs, type Child, type TerminatedPayload } from '../../framework';
import { error, info } from '../../common/log';
import { sendSignal } from '../../common/signals';
import { getTempFile, moveFile } from '../../common/tempFiles';
import { getOutputDir, joinOutput } from '../output/folders';
import { releaseReservation, reserveUniqueName } from '../output/uniqueName';
import { newJobId, removeJobFiles } from '../output/jobFiles';
import { progressOnce } from '../progressOnce';
import { causeText, commandLine, literalPercent } from '../toolArgs';
import { FFMPEG, libraryPath, PROGRAM, YT_DLP } from '../programs';
import { cleanTitle, downloadProgress } from './names';
import type { DownloadCallbacks, DownloadHandle } from './types';

/** How the three download functions differ: their archives, checks, names and log lines. */
export interface DownloadVariant {
  readonly startLines: readonly string[];
  /** Archives to install, and the prefix of an install failure (none: unchanged). */
  readonly install: () => Promise<void>;
  /** Program checks: library-relative path and the failure text. */
  readonly checks: ReadonlyArray<{ path: string; missing: string }>;
  /** The audio download names its files before it checks its programs. */
  readonly namesFirst: boolean;
  readonly extension: string;
  /** The temporary file's name: it begins with the run's private id. */
  readonly tempName: (id: string, chosen: string) => string;
  readonly args: (ffmpeg: string, temp: string) => string[];
  readonly pathLines: (output: string, temp: string) => string[];
  readonly commandLine: (line: string) => string;
  /** yt-dlp's output pieces are logged (audio), and where progress is looked for. */
  readonly logsOutput: boolean;
  readonly anchoredProgress: boolean;
  readonly started: string;
  readonly errorLine: string;
  readonly closeLines: (payload: TerminatedPayload) => string[];
  readonly canceledLine: string;
  readonly signal?: string;
  readonly reportsMove: boolean;
  readonly cancelLines: { start: string; done: (pid: number) => string; failed: string };
  /** A kill script that cannot start: rethrown, wrapped, or swallowed. */
  readonly cancelFailure: 'rethrow' | 'wrap' | 'swallow';
}

export interface DownloadRequest extends DownloadCallbacks {
  readonly url: string;
  readonly outputFolder: string;
  readonly title: string;
}

async function requirePrograms(checks: DownloadVariant['checks']): Promise<void> {
  for (const check of checks) {
    if (!(await fs.exists(await libraryPath(check.path)))) throw new Error(check.missing);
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
  let output: string | undefined;
  let child: Child | undefined;
  const progress = progressOnce((percentage: number) => request.progress(percentage));
  const complete = (canceled: boolean): void => {
    if (ended) return;
    ended = true;
    request.completion(canceled);
  };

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
      await moveFile(await getTempFile(variant.tempName(jobId, chosen)), output);
    } catch (failure) {
      if (variant.reportsMove) error(`Failed to process downloaded file: ${causeText(failure)}`);
      await cleanUp();
      return complete(true);
    }
    if (variant.reportsMove) info('Successfully moved downloaded file to output location');
    if (variant.signal !== undefined) await sendSignal('VANTOREL', { actionType: variant.signal });
    progress.complete();
    complete(false);
  };
  // Nothing of a run that did not finish stays: not its reserved name, not yt-dlp's files.
  const cleanUp = async (): Promise<void> => {
    if (output !== undefined) await releaseReservation(output);
    await removeJobFiles(jobId);
  };

  let chosen = '';
  const name = async (): Promise<string> => {
    const folder = await getOutputDir(request.outputFolder);
    if (folder === '') throw new Error('Failed to determine output directory');
    chosen = await reserveUniqueName(`${cleanTitle(request.title)}{}.${variant.extension}`, folder);
    output = joinOutput(folder, chosen);
    const temp = await getTempFile(variant.tempName(jobId, chosen));
    for (const line of variant.pathLines(output, temp)) info(line);
    return temp;
  };

  try {
    for (const line of variant.startLines) info(line);
    await variant.install();
    let temp: string;
    if (variant.namesFirst) {
      temp = await name();
      await requirePrograms(variant.checks);
    } else {
      await requirePrograms(variant.checks);
      temp = await name();
    }
    const args = variant.args(await libraryPath(FFMPEG), literalPercent(temp));
    const hidden = new Map([
      [literalPercent(temp), '<output>'],
      [request.url, '<address>'],
    ]);
    info(variant.commandLine(commandLine(`"${YT_DLP.split('/')[1]}"`, args, hidden)));
    const command = Command.create(PROGRAM.ytDlp, args);
    command.stdout.on('data', (piece) => {
      if (variant.logsOutput) info(`Download progress data: ${piece}`);
      const value = downloadProgress(piece, variant.anchoredProgress);
      if (value === undefined) return;
      if (variant.logsOutput) info(`Download progress: ${value}%`);
      progress.report(value);
    });
    command.stderr.on('data', (piece) => {
      if (variant.logsOutput) info(`Download stderr data: ${piece}`);
    });
    command.on('error', (text) => {
      error(`${variant.errorLine}${text}`);
      complete(true);
    });
    command.on('close', (payload) => void closed(payload));
    progress.report(0);
    child = await command.spawn();
    info(`${variant.started}${child.pid}`);
  } catch (failure) {
    await cleanUp();
    complete(true);
    throw failure;
  }

  const pid = child.pid;
  return {
    output: output as string,
    async cancel() {
      // After the end the id may belong to another process.
      if (ended) return;
      info(`${variant.cancelLines.start}${pid}`);
      try {
        await Command.create(PROGRAM.killAll, [String(pid)]).execute();
        info(variant.cancelLines.done(pid));
      } catch (failure) {
        error(`${variant.cancelLines.failed}${pid}: ${causeText(failure)}`);
        if (variant.cancelFailure === 'rethrow') throw failure;
        if (variant.cancelFailure === 'wrap')
          throw `Failed to cancel download: ${causeText(failure)}`;
      }
    },
  };
}
