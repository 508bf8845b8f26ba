// The four video jobs: their arguments, names, messages and failure texts.
import { error, info } from '../../common/log';
import { loggedPath } from '../../common/logPaths';
import { getTemplate } from '../../common/paths';
import { sendSignal } from '../../common/signals';
import { causeText, RunFailure } from '../failure';
import { ffmpegCommandLine, ffmpegPreamble, startFfmpegJob } from './ffmpegJob';
import { CONVERT_LINES, OPTIMIZE_LINES, SPEED_LINES } from './progress';
import {
  COMMON_AUDIO_FORMATS,
  durationToSeconds,
  formatDuration,
  getFfmpegCodecs,
  qualitySettings,
} from './tables';
import type { MediaTransformHandle, MediaTransformOptions } from './types';

export interface ConvertVideoOptions extends MediaTransformOptions {
  format: string;
}
export interface TrimVideoOptions extends MediaTransformOptions {
  duration: [string, string];
  reEncode: boolean;
  mute: boolean;
}
export interface SpeedVideoOptions extends MediaTransformOptions {
  speed: number;
}

/**
 * The scale filter of a resolution choice: the height's digits ("1080p" names 1080 rows) and
 * an even width that keeps the proportions, which H.264 and H.265 require.
 */
export function scaleFilter(resolution: string | undefined): string[] {
  if (resolution === undefined || resolution === 'same') return [];
  return ['-vf', `scale=-2:${resolution.replace(/p$/i, '')}`];
}

/** The audio tempo filter for `speed`: one stage holds 0.5 to 100, so slower speeds chain. */
export function tempoFilter(speed: number): string {
  const stages: string[] = [];
  let rest = speed;
  while (rest < 0.5) {
    stages.push('atempo=0.5');
    rest /= 0.5;
  }
  stages.push(`atempo=${rest}`);
  return stages.join(',');
}

export function convertArgs(input: string, temp: string, options: ConvertVideoOptions): string[] {
  const format = options.format.toLowerCase();
  if (COMMON_AUDIO_FORMATS.includes(format)) return ['-i', input, '-q:a', '0', '-map', 'a', temp];
  const scale = scaleFilter(options.resolution);
  if (options.codec === 'prores') {
    return ['-i', input, ...scale, '-c:v', 'prores_ks', '-profile:v', '3', temp];
  }
  const encoder = options.codec === undefined ? undefined : getFfmpegCodecs(options.codec);
  return ['-i', input, ...scale, ...(encoder === undefined ? [] : ['-c:v', encoder]), temp];
}

export function optimizeArgs(input: string, temp: string, ext: string, quality?: string): string[] {
  const { crf, preset } = qualitySettings(quality);
  switch (ext.toLowerCase()) {
    case 'webm':
      return [
        '-i',
        input,
        '-c:v',
        'libvpx-vp9',
        '-crf',
        crf,
        '-preset',
        preset,
        '-c:a',
        'libopus',
        temp,
      ];
    case 'mov':
      return [
        '-i',
        input,
        '-c:v',
        'prores_ks',
        '-profile:v',
        '3',
        '-c:a',
        'pcm_s16le',
        '-pix_fmt',
        'yuv422p10le',
        temp,
      ];
    default:
      return ['-i', input, '-c:v', 'libx265', '-crf', crf, '-preset', preset, '-c:a', 'aac', temp];
  }
}

export function trimArgs(
  input: string,
  temp: string,
  options: TrimVideoOptions,
  length: number,
): string[] {
  return [
    '-ss',
    options.duration[0],
    '-i',
    input,
    '-t',
    formatDuration(length),
    '-avoid_negative_ts',
    'make_zero',
    '-map',
    '0',
    ...(options.reEncode ? [] : ['-c', 'copy']),
    ...(options.mute ? ['-an'] : []),
    temp,
  ];
}

export const speedArgs = (input: string, temp: string, speed: number): string[] => [
  '-i',
  input,
  '-filter:v',
  `setpts=${1 / speed}*PTS`,
  '-filter:a',
  tempoFilter(speed),
  temp,
];

/** `file` converted to another container (or its sound extracted). */
export async function convertVideo(
  file: string,
  options: ConvertVideoOptions,
): Promise<MediaTransformHandle> {
  if (file === '') throw RunFailure.step('No input file provided');
  try {
    info(`Starting video conversion for file: ${file}`);
    info(`Output format: ${options.format}, Remove original: ${options.removeOriginal}`);
    const format = options.format.toLowerCase();
    const suffix = options.suffix.enabled ? options.suffix.value : '';
    const job = await ffmpegPreamble(file, {
      tempName: ({ stem }) => `${stem}.${format}`,
      template: ({ stem }) => `${stem}${suffix}{}.${format}`,
    });
    const args = convertArgs(file, job.temp, options);
    info(`FFmpeg command: ${ffmpegCommandLine(args, file, job.temp)}`);
    return await startFfmpegJob({
      ...job,
      options,
      args,
      lines: CONVERT_LINES,
      messages: {
        spawned: 'Spawned FFmpeg process with PID: ',
        finished: 'Video conversion process finished with code: ',
        removing: (input) => `Removing original file: ${input}`,
      },
    });
  } catch (failure) {
    error(`Error converting file: ${causeText(failure)}`);
    throw RunFailure.of('Video conversion failed: ', failure);
  }
}

/** The template of the operations that keep the input's extension. */
const sameKind =
  (options: MediaTransformOptions) =>
  ({ stem, ext }: { stem: string; ext: string }): string =>
    getTemplate(stem, ext, options);

/** `file` re-encoded smaller in its own container. */
export async function optimizeVideo(
  file: string,
  options: MediaTransformOptions,
): Promise<MediaTransformHandle> {
  try {
    info('Starting video optimization process');
    info(`Input file: ${loggedPath(file)}`);
    const job = await ffmpegPreamble(file, {
      tempName: ({ name }) => name,
      template: sameKind(options),
    });
    const args = optimizeArgs(file, job.temp, job.ext, options.quality);
    info(`FFmpeg command: ${ffmpegCommandLine(args, file, job.temp)}`);
    return await startFfmpegJob({
      ...job,
      options,
      args,
      lines: OPTIMIZE_LINES,
      messages: {
        spawned: 'Spawned FFmpeg process with PID: ',
        finished: 'Video optimization process finished with code: ',
        removing: () => 'Removing original file',
      },
    });
  } catch (failure) {
    error(`Video optimization failed: ${causeText(failure)}`);
    throw RunFailure.of('Video optimization failed: ', failure);
  }
}

/** The range `duration` of `file`, streams copied unless re-encoding is asked for. */
export async function trimVideo(
  file: string,
  options: TrimVideoOptions,
): Promise<MediaTransformHandle> {
  try {
    info('Starting video trim process');
    info(`Input file: ${loggedPath(file)}`);
    const job = await ffmpegPreamble(file, {
      tempName: ({ name }) => name,
      template: sameKind(options),
    });
    const start = durationToSeconds(options.duration[0]);
    const end = durationToSeconds(options.duration[1]);
    if (!(start < end)) {
      throw RunFailure.step('Invalid duration range - start must be before end');
    }
    info(`Duration range: ${start}s to ${end}s (${end - start}s total)`);
    const args = trimArgs(file, job.temp, options, end - start);
    info(`Executing FFmpeg command: ${ffmpegCommandLine(args, file, job.temp)}`);
    return await startFfmpegJob({
      ...job,
      options,
      args,
      lines: CONVERT_LINES,
      fixedLength: end - start,
      placed: () =>
        sendSignal('VANTOREL', { actionType: 'VIDEO_TRIM', fileCount: 1, fileTypes: [job.ext] }),
      messages: {
        spawned: 'FFmpeg process started with PID: ',
        finished: 'FFmpeg process finished with code: ',
        removing: () => 'Removing original file',
      },
    });
  } catch (failure) {
    error(`Video trim failed: ${causeText(failure)}`);
    throw RunFailure.of('Video trim failed: ', failure);
  }
}

/** `file` played `speed` times as fast (sound kept in pitch). */
export async function changeVideoSpeed(
  file: string,
  options: SpeedVideoOptions,
): Promise<MediaTransformHandle> {
  try {
    info(`Starting video speed change for file: ${file}`);
    const job = await ffmpegPreamble(file, {
      tempName: ({ name }) => name,
      template: sameKind(options),
    });
    return await startFfmpegJob({
      ...job,
      options,
      args: speedArgs(file, job.temp, options.speed),
      lines: SPEED_LINES,
      speed: options.speed,
      messages: {
        spawned: 'Spawned FFmpeg process with PID: ',
        finished: 'Video speed change process finished with code: ',
        removing: (input) => `Removing original file: ${input}`,
      },
    });
  } catch (failure) {
    error(`Error changing video speed: ${causeText(failure)}`);
    throw RunFailure.of('', failure);
  }
}
