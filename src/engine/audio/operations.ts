// The two audio jobs: conversion to another format and re-encoding in the same one.
import { error, info } from '../../common/log';
import { loggedPath } from '../../common/logPaths';
import { getTemplate } from '../../common/paths';
import { causeText, RunFailure } from '../failure';
import { ffmpegCommandLine, ffmpegPreamble, startFfmpegJob } from '../video/ffmpegJob';
import { AUDIO_LINES } from '../video/progress';
import type { MediaTransformHandle, MediaTransformOptions } from '../video/types';

export { SUPPORTED_AUDIO_FORMATS } from '../formats';

export interface ConvertAudioOptions extends MediaTransformOptions {
  format: string;
}

const ENCODERS: Readonly<Record<string, readonly string[]>> = {
  mp3: ['-c:a', 'libmp3lame', '-b:a', '192k'],
  wav: ['-c:a', 'pcm_s16le'],
  m4a: ['-c:a', 'aac', '-b:a', '192k'],
  ogg: ['-c:a', 'libvorbis', '-b:a', '192k'],
  aac: ['-c:a', 'aac', '-b:a', '192k'],
};

/** The encoder arguments for an extension in any letter case, or undefined. */
export const audioEncoder = (ext: string): readonly string[] | undefined => {
  const key = ext.toLowerCase();
  return Object.hasOwn(ENCODERS, key) ? ENCODERS[key] : undefined;
};

/**
 * `file` in the audio format `options.format`; ffmpeg picks the encoder by the extension. Only
 * the sound is kept.
 */
export async function convertAudio(
  file: string,
  options: ConvertAudioOptions,
): Promise<MediaTransformHandle> {
  try {
    info('Starting audio conversion process');
    info(`Input file: ${loggedPath(file)}`);
    info(`Target format: ${options.format}`);
    const format = options.format.toLowerCase();
    const suffix = options.suffix.enabled ? options.suffix.value : '';
    const job = await ffmpegPreamble(file, {
      tempName: ({ stem }) => `${stem}.${format}`,
      template: ({ stem }) => `${stem}${suffix}{}.${format}`,
    });
    info(`Temp file: ${job.temp}`);
    if (audioEncoder(format) === undefined) {
      throw RunFailure.step(`Unsupported audio format: ${options.format}`);
    }
    // A cover picture is no stream of an audio file: carried along, the M4A and OGG writers
    // would have to encode it as video and fail.
    const args = ['-i', file, '-vn', job.temp];
    info(`FFmpeg command: ${ffmpegCommandLine(args, file, job.temp)}`);
    return await startFfmpegJob({
      ...job,
      options,
      args,
      lines: AUDIO_LINES,
      messages: {
        spawned: 'Spawned FFmpeg process with PID: ',
        finished: 'Audio conversion process finished with code: ',
        removing: (input) => `Removing original file: ${input}`,
        failedWithCode: 'Conversion failed with code ',
      },
    });
  } catch (failure) {
    error(`Audio conversion failed: ${causeText(failure)}`);
    throw RunFailure.of('Audio conversion failed: ', failure);
  }
}

/** `file`'s sound re-encoded in its own format with the table's encoder and bit rate. */
export async function optimizeAudio(
  file: string,
  options: MediaTransformOptions,
): Promise<MediaTransformHandle> {
  try {
    info('Starting audio optimization process');
    info(`Input file: ${loggedPath(file)}`);
    const job = await ffmpegPreamble(file, {
      tempName: ({ name }) => name,
      template: ({ stem, ext }) => getTemplate(stem, ext, options),
    });
    const encoder = audioEncoder(job.ext);
    if (encoder === undefined) throw RunFailure.step(`Unsupported audio format: ${job.ext}`);
    const args = ['-i', file, '-vn', ...encoder, job.temp];
    info(`FFmpeg command: ${ffmpegCommandLine(args, file, job.temp)}`);
    return await startFfmpegJob({
      ...job,
      options,
      args,
      lines: AUDIO_LINES,
      messages: {
        spawned: 'Spawned FFmpeg process with PID: ',
        finished: 'Audio optimization process finished with code: ',
        removing: (input) => `Removing original file: ${input}`,
        failedWithCode: 'Audio optimization failed with code ',
      },
    });
  } catch (failure) {
    error(`Audio optimization failed: ${causeText(failure)}`);
    throw RunFailure.of('Audio optimization failed: ', failure);
  }
}
