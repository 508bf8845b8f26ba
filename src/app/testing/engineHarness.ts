// The engine's functions on the window, for the end-to-end tests only: the page loads this
// module when WebDriver controls it (never in a user's window). Callbacks cannot cross
// WebDriver, so jobs are started here and their reports kept for the test to read.
import { getErrorMessage } from '../../common/errors';
import * as pdf from '../../engine/pdf';
import * as ico from '../../engine/svg/icoConvert';
import * as audio from '../../engine/audio';
import * as download from '../../engine/download';
import * as image from '../../engine/image';
import * as video from '../../engine/video';
import * as other from '../../engine/download/sites';
import * as library from '../../engine/library/toolLibrary';
import * as updates from '../../common/updater';
import * as utils from '../../engine/output';
import * as fs from '../../framework/fs';
import type { MediaTransformHandle, MediaTransformProgress } from '../../engine/video/types';

interface JobRecord {
  progress: MediaTransformProgress[] | number[];
  closes: unknown[][];
  handle?: { cancel: () => Promise<void>; output?: string };
  failure?: string;
}

const jobs = new Map<string, JobRecord>();

type MediaOperation = (file: string, options: never) => Promise<MediaTransformHandle>;
const MEDIA: Record<string, MediaOperation> = {
  convertVideo: video.convertVideo as MediaOperation,
  optimizeVideo: video.optimizeVideo as MediaOperation,
  trimVideo: video.trimVideo as MediaOperation,
  changeVideoSpeed: video.changeVideoSpeed as MediaOperation,
  convertAudio: audio.convertAudio as MediaOperation,
  optimizeAudio: audio.optimizeAudio as MediaOperation,
};

/** Starts a video or audio job under `key`; resolves once it runs (or failed to start). */
async function startMedia(
  key: string,
  operation: string,
  file: string,
  options: object,
): Promise<void> {
  const record: JobRecord = { progress: [], closes: [] };
  jobs.set(key, record);
  const run = MEDIA[operation];
  if (run === undefined) throw new Error(`no operation ${operation}`);
  try {
    record.handle = await run(file, {
      ...options,
      progress: (value: MediaTransformProgress) =>
        (record.progress as MediaTransformProgress[]).push(value),
      onClose: (code: number | null, path: string | null) => record.closes.push([code, path]),
    } as never);
  } catch (failure) {
    record.failure = getErrorMessage(failure);
  }
}

/** Starts `downloadVideo` under `key`. */
async function startDownload(
  key: string,
  url: string,
  folder: string,
  title: string,
): Promise<void> {
  const record: JobRecord = { progress: [], closes: [] };
  jobs.set(key, record);
  try {
    record.handle = await download.downloadVideo(
      url,
      'mp4',
      folder,
      title,
      (value) => (record.progress as number[]).push(value),
      (canceled) => record.closes.push([canceled]),
    );
  } catch (failure) {
    record.failure = getErrorMessage(failure);
  }
}

/** What a job reported so far. */
function job(key: string): Omit<JobRecord, 'handle'> & { output?: string } {
  const record = jobs.get(key);
  if (record === undefined) throw new Error(`no job ${key}`);
  return {
    progress: record.progress,
    closes: record.closes,
    failure: record.failure,
    output: record.handle?.output,
  };
}

const cancel = async (key: string): Promise<void> => jobs.get(key)?.handle?.cancel();

/** The largest delay of a 16 ms timer while it runs (a measure of the page's loop). */
function timerProbe(): { stop: () => number } {
  let worst = 0;
  let last = performance.now();
  const timer = setInterval(() => {
    const now = performance.now();
    worst = Math.max(worst, now - last - 16);
    last = now;
  }, 16);
  return {
    stop: () => {
      clearInterval(timer);
      return worst;
    },
  };
}

export function installEngineHarness(): void {
  Object.assign(window, {
    __vantorelEngine: {
      image,
      video,
      audio,
      download,
      other,
      pdf,
      ico,
      utils,
      fs,
      library,
      updates,
      startMedia,
      startDownload,
      job,
      cancel,
      timerProbe,
    },
  });
}
