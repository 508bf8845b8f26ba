// The engine's jobs that report while they run (ffmpeg, yt-dlp) as jobs of the runner: their
// progress goes to the row, the job's stop reaches the program, and their one end becomes the
// job's answer.
import { RunFailure } from '../../engine/failure';
import type { DownloadHandle } from '../../engine/download';
import type { MediaTransformHandle, MediaTransformOptions } from '../../engine/video';
import type { JobContext, JobOutput } from './jobs';

/** What a media job is handed to report through. */
export type MediaCallbacks = Pick<MediaTransformOptions, 'progress' | 'onClose' | 'signal'>;

/**
 * Runs one video or audio job of the engine (`start` calls `convertVideo` and its kin with the
 * callbacks) and answers its output once it has ended with one.
 */
export function mediaJob(
  job: JobContext,
  start: (callbacks: MediaCallbacks) => Promise<MediaTransformHandle>,
): Promise<JobOutput> {
  return new Promise((resolve, reject) => {
    let size = 0;
    start({
      signal: job.signal,
      progress: ({ percentage, newSize }) => {
        size = newSize;
        job.progress(percentage, newSize);
      },
      onClose: (code, path, note) => {
        if (code === 0 && path !== null) {
          resolve({ path, size, ...(note === undefined ? {} : { note }) });
        } else if (job.signal.aborted) {
          reject(RunFailure.cancelled());
        } else {
          const end = { code, signal: code === null ? 9 : null, stderr: '' };
          const text =
            code === null ? 'ffmpeg was ended' : `ffmpeg ended with exit code ${String(code)}`;
          reject(RunFailure.ofProgram('ffmpeg', code === null ? 'signal' : 'exit', text, end));
        }
      },
    }).catch(reject);
  });
}

/**
 * Runs one download of the engine (`start` calls `downloadVideo` and its kin with the progress,
 * the completion and the stop) and answers the downloaded file once it is in place.
 */
export function downloadJob(
  job: JobContext,
  start: (
    progress: (percentage: number) => void,
    completion: (canceled: boolean) => void,
    signal: AbortSignal,
  ) => Promise<DownloadHandle>,
): Promise<JobOutput> {
  return new Promise((resolve, reject) => {
    let handle: DownloadHandle | undefined;
    let canceled: boolean | undefined;
    const settle = (): void => {
      if (handle === undefined || canceled === undefined) return;
      // Read at the end: the file's name is taken only when it is placed.
      if (!canceled) resolve({ path: handle.output, size: 0 });
      else if (job.signal.aborted) reject(RunFailure.cancelled());
      else reject(RunFailure.step('The download did not finish'));
    };
    start(
      (percentage) => job.progress(percentage),
      (ended) => {
        canceled = ended;
        settle();
      },
      job.signal,
    ).then((started) => {
      handle = started;
      settle();
    }, reject);
  });
}
