// Convert Video: its options, targets, resolutions and codecs.
import {
  COMMON_AUDIO_FORMATS,
  getFormatCodecs,
  SUPPORTED_VIDEO_FORMATS,
  type Item,
} from '../../../engine/video';
import { commonDefaults, type CommonOptions } from '../../kit/jobs';

export interface VideoConvertOptions extends CommonOptions {
  /** A video container or an audio format. */
  readonly format: string;
  /** "same", or a height such as "1080p". */
  readonly resolution: string;
  /** A codec of the target; empty for an audio target. */
  readonly codec: string;
}

export const VIDEO_CONVERT_DEFAULTS: VideoConvertOptions = {
  ...commonDefaults('-converted'),
  format: 'mp4',
  resolution: 'same',
  codec: 'h264',
};

/** The video containers, then the audio formats. */
export const TARGETS: readonly string[] = [...SUPPORTED_VIDEO_FORMATS, ...COMMON_AUDIO_FORMATS];

export const RESOLUTIONS = [
  { label: 'Same as Input', value: 'same' },
  { label: '4K (2160p)', value: '2160p' },
  { label: 'Quad HD (1440p)', value: '1440p' },
  { label: 'Full HD (1080p)', value: '1080p' },
  { label: 'HD (720p)', value: '720p' },
  { label: 'SD (480p)', value: '480p' },
  { label: '360p', value: '360p' },
  { label: '240p', value: '240p' },
] as const;

export const isAudioTarget = (format: string): boolean => COMMON_AUDIO_FORMATS.includes(format);

/** The targets in capitals, disabled where a listed file already has that extension. */
export function targetChoices(
  seenExtensions: readonly string[],
): { label: string; value: string; disabled: boolean }[] {
  return TARGETS.map((value) => ({
    label: value.toUpperCase(),
    value,
    disabled: seenExtensions.includes(value),
  }));
}

/** The codecs a target offers, first choice first; none for an audio target. */
export const codecsOf = (format: string): Item[] =>
  isAudioTarget(format) ? [] : getFormatCodecs(format);

/** The target's default codec (empty for an audio target). */
export const firstCodec = (format: string): string => codecsOf(format)[0]?.value ?? '';

/**
 * The target and codec after an intake: the first target still enabled (unchanged when every
 * target is disabled), and for a video target its first codec.
 */
export function afterIntake(
  seenExtensions: readonly string[],
  options: VideoConvertOptions,
): Pick<VideoConvertOptions, 'format' | 'codec'> {
  const format =
    targetChoices(seenExtensions).find((choice) => !choice.disabled)?.value ?? options.format;
  return { format, codec: isAudioTarget(format) ? options.codec : firstCodec(format) };
}
