// The two audio jobs: conversion to another format and re-encoding in the same one.
import { error, info } from '../../common/log';
import { getPathComponents, getTemplate } from '../../common/paths';
import { jobTempFile, newJobId } from '../output/jobFiles';
import { causeText } from '../toolArgs';
import { ffmpegCommandLine, requireFfmpeg, startFfmpegJob } from '../video/ffmpegJob';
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

/** `file` in the audio format `options.format`; ffmpeg picks the encoder by the extension. */
export async function convertAudio(
  file: string,
  options: ConvertAudioOptions,
): Promise<MediaTransformHandle> {
  try {
    info('Starting audio conversion process');
    info(`Input file: ${file}`);
    info(`Target format: ${options.format}`);
    await requireFfmpeg();
    const [stem] = getPathComponents(file);
    const format = options.format.toLowerCase();
    const jobId = newJobId();
    const temp = await jobTempFile(jobId, `${stem}.${format}`);
    info(`Temp file: ${temp}`);
    if (audioEncoder(format) === undefined)
      throw new Error(`Unsupported audio format: ${options.format}`);
    const args = ['-i', file, temp];
    info(`FFmpeg command: ${ffmpegCommandLine(args, file, temp)}`);
    const suffix = options.suffix.enabled ? options.suffix.value : '';
    return await startFfmpegJob({
      input: file,
      options,
      jobId,
      temp,
      args,
      template: `${stem}${suffix}{}.${format}`,
      lines: AUDIO_LINES,
      removalFailure: 'fail',
      messages: {
        spawned: 'Spawned FFmpeg process with PID: ',
        finished: 'Audio conversion process finished with code: ',
        removing: (input) => `Removing original file: ${input}`,
        failedWithCode: 'Conversion failed with code ',
      },
    });
  } catch (failure) {
    error(`Audio conversion failed: ${causeText(failure)}`);
    throw `Audio conversion failed: ${causeText(failure)}`;
  }
}

/** `file` re-encoded in its own format with the table's encoder and bit rate. */
export async function optimizeAudio(
  file: string,
  options: MediaTransformOptions,
): Promise<MediaTransformHandle> {
  try {
    info('Starting audio optimization process');
    info(`Input file: ${file}`);
    await requireFfmpeg();
    const [stem, ext, name] = getPathComponents(file);
    const encoder = audioEncoder(ext);
    if (encoder === undefined) throw new Error(`Unsupported audio format: ${ext}`);
    const jobId = newJobId();
    const temp = await jobTempFile(jobId, name);
    const args = ['-i', file, ...encoder, temp];
    info(`FFmpeg command: ${ffmpegCommandLine(args, file, temp)}`);
    return await startFfmpegJob({
      input: file,
      options,
      jobId,
      temp,
      args,
      template: getTemplate(stem, ext, options),
      lines: AUDIO_LINES,
      removalFailure: 'fail',
      messages: {
        spawned: 'Spawned FFmpeg process with PID: ',
        finished: 'Audio optimization process finished with code: ',
        removing: (input) => `Removing original file: ${input}`,
        failedWithCode: 'Audio optimization failed with code ',
      },
    });
  } catch (failure) {
    error(`Audio optimization failed: ${causeText(failure)}`);
    throw `Audio optimization failed: ${causeText(failure)}`;
  }
}
