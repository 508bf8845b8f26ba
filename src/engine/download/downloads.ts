// The three download functions: video-platform video, its sound as MP3, and other sites.
import { error } from '../../common/log';
import { causeText, RunFailure } from '../failure';
import { startDownload, type DownloadVariant } from './run';
import type { DownloadCallbacks, DownloadHandle } from './types';

const closeWithSignal = ({ signal }: { signal: number | null }): string =>
  `Download process closed with signal: ${signal ?? 'null'}`;

export async function downloadYoutubeAudio(
  url: string,
  audioQuality: string,
  outputFolder: string,
  title: string,
  progress: DownloadCallbacks['progress'],
  completion: DownloadCallbacks['completion'],
  signal?: AbortSignal,
): Promise<DownloadHandle> {
  const variant: DownloadVariant = {
    startLines: [
      'Starting YouTube audio download',
      `URL: ${url}, Quality: ${audioQuality}, Title: ${title}`,
    ],
    checks: [
      { program: 'ytDlp', missing: 'yt-dlp binary not found' },
      { program: 'ffmpeg', missing: 'ffmpeg binary not found' },
    ],
    namesFirst: true,
    extension: 'mp3',
    untitled: 'audio',
    // The private id keeps a stale file of the same title from passing as this download.
    tempName: (id, chosen) => `${id}-${chosen}`,
    selection: ['-f', audioQuality, '-x', '--audio-format', 'mp3'],
    pathLines: (output, temp) => [`Output file: ${output}`, `Temporary file: ${temp}`],
    commandLine: () => 'Executing download command',
    logsOutput: true,
    anchoredProgress: false,
    started: 'Download process started with PID: ',
    errorLine: 'Download process error: ',
    closeLines: (payload) => [
      closeWithSignal(payload),
      ...(payload.signal === 9
        ? []
        : [`Download process closed with code: ${payload.code ?? 'null'}`]),
    ],
    canceledLine: 'Download canceled by user',
    reportsMove: true,
    cancelLines: {
      start: 'Canceling download process ',
      done: (pid) => `Successfully killed process ${pid}`,
      failed: 'Failed to kill process ',
    },
    cancelFailure: 'rethrow',
  };
  try {
    return await startDownload(variant, { url, outputFolder, title, progress, completion, signal });
  } catch (failure) {
    error(`YouTube audio download failed: ${causeText(failure)}`);
    throw failure;
  }
}

export async function downloadYoutubeVideo(
  url: string,
  videoQuality: string | number,
  audioQuality: string,
  format: string,
  outputFolder: string,
  title: string,
  progress: DownloadCallbacks['progress'],
  completion: DownloadCallbacks['completion'],
  signal?: AbortSignal,
): Promise<DownloadHandle> {
  const variant: DownloadVariant = {
    startLines: [`Starting YouTube video download for URL: ${url}`],
    checks: [{ program: 'ytDlp', missing: 'yt-dlp binary not found after download' }],
    namesFirst: false,
    extension: format,
    untitled: 'video',
    tempName: (id) => `${id}.${format}`,
    selection: [
      '-f',
      `bv*[height<=${videoQuality}]+${audioQuality}`,
      '--merge-output-format',
      format,
    ],
    pathLines: (output, temp) => [`Temp file: ${temp}`, `Output file: ${output}`],
    commandLine: (line) => `Executing download command: ${line}`,
    logsOutput: false,
    anchoredProgress: false,
    started: 'Download process started with PID: ',
    errorLine: 'Download process error: ',
    closeLines: (payload) => [closeWithSignal(payload)],
    canceledLine: 'Download canceled by user',
    reportsMove: true,
    cancelLines: {
      start: 'Attempting to cancel download process ',
      done: (pid) => `Successfully killed process ${pid}`,
      failed: 'Failed to kill process ',
    },
    cancelFailure: 'wrap',
  };
  try {
    return await startDownload(variant, { url, outputFolder, title, progress, completion, signal });
  } catch (failure) {
    error(`YouTube video download failed: ${causeText(failure)}`);
    throw RunFailure.of('Failed to download YouTube video: ', failure);
  }
}

export async function downloadVideo(
  url: string,
  format: string,
  outputFolder: string,
  title: string,
  progress: DownloadCallbacks['progress'],
  completion: DownloadCallbacks['completion'],
  signal?: AbortSignal,
): Promise<DownloadHandle> {
  const variant: DownloadVariant = {
    startLines: [],
    checks: [],
    namesFirst: false,
    extension: format,
    untitled: 'video',
    tempName: (id) => `${id}.${format}`,
    selection: ['-f', 'bv*[vcodec^=avc]+ba[ext=m4a]/b[ext=mp4]/b'],
    pathLines: () => [`Starting download with URL: ${url}`],
    commandLine: (line) => `yt-dlp download command:  ${line}`,
    logsOutput: false,
    anchoredProgress: true,
    started: 'Spawned download process with PID: ',
    errorLine: 'Error during download: ',
    closeLines: () => ['Download process closed'],
    canceledLine: 'Download process was killed by user',
    reportsMove: false,
    cancelLines: {
      start: 'Canceling process ',
      done: (pid) => `Process ${pid} killed`,
      failed: 'Error killing process ',
    },
    cancelFailure: 'swallow',
  };
  return startDownload(variant, { url, outputFolder, title, progress, completion, signal });
}
