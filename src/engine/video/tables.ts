// Containers, codecs, qualities and times of the video tools.
export { SUPPORTED_VIDEO_FORMATS } from '../formats';

export const COMMON_AUDIO_FORMATS: readonly string[] = ['mp3', 'wav', 'aac'];

export interface Item {
  label: string;
  value: string;
  description: string;
}

const CODECS: Readonly<Record<string, Item & { encoder?: string }>> = {
  h264: {
    label: 'H264',
    value: 'h264',
    description: 'Fast, good quality, moderate compression',
    encoder: 'libx264',
  },
  h265: {
    label: 'H265',
    value: 'h265',
    description: 'Slower, better quality and compression',
    encoder: 'libx265',
  },
  vp8: {
    label: 'VP8',
    value: 'vp8',
    description: 'Fast, decent quality, less compression',
    encoder: 'libvpx',
  },
  vp9: {
    label: 'VP9',
    value: 'vp9',
    description: 'Slower, better quality and compression',
    encoder: 'libvpx-vp9',
  },
  av1: {
    label: 'AV1',
    value: 'av1',
    description: 'Slower, better compression',
    encoder: 'libaom-av1',
  },
  mpeg4: {
    label: 'MPEG4',
    value: 'mpeg4',
    description: 'Fast, lower compression',
    encoder: 'mpeg4',
  },
  prores: {
    label: 'ProRes',
    value: 'prores',
    description: 'High quality, professional video codec',
  },
};

const BY_CONTAINER: Readonly<Record<string, readonly string[]>> = {
  mp4: ['h264', 'h265', 'mpeg4'],
  webm: ['vp8', 'vp9'],
  mkv: ['h264', 'h265', 'vp8', 'vp9', 'av1'],
  avi: ['mpeg4'],
  mov: ['h264', 'h265', 'prores'],
};

/** The codec entries a container offers, first choice first. */
export function getFormatCodecs(container: string): Item[] {
  return (BY_CONTAINER[container] ?? []).map((id) => {
    const { label, value, description } = CODECS[id] as Item;
    return { label, value, description };
  });
}

const ENCODERS: Readonly<Record<string, string>> = { mpeg2: 'mpeg2video' };

/** ffmpeg's encoder for a codec id, or undefined. */
export function getFfmpegCodecs(codec: string): string | undefined {
  if (Object.hasOwn(CODECS, codec)) return CODECS[codec]?.encoder;
  return Object.hasOwn(ENCODERS, codec) ? ENCODERS[codec] : undefined;
}

/** Constant rate factor and preset of the optimizer's qualities; anything else is medium. */
export function qualitySettings(quality: string | undefined): { crf: string; preset: string } {
  const table: Record<string, [string, string]> = {
    'very-high': ['18', 'slow'],
    high: ['22', 'medium'],
    medium: ['26', 'fast'],
    low: ['30', 'faster'],
    'very-low': ['34', 'superfast'],
  };
  const [crf, preset] = (
    quality !== undefined && Object.hasOwn(table, quality) ? table[quality] : table.medium
  ) as [string, string];
  return { crf, preset };
}

const pad = (value: number): string => String(value).padStart(2, '0');

/** "HH:MM:SS" read as seconds. */
export function durationToSeconds(text: string): number {
  const [hours = 0, minutes = 0, seconds = 0] = text.split(':').map(Number);
  return hours * 3600 + minutes * 60 + seconds;
}

/** Whole hours, minutes and seconds, at least two digits each, joined by ":". */
export function formatDuration(seconds: number): string {
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  return `${pad(hours)}:${pad(minutes)}:${pad(Math.floor(seconds % 60))}`;
}

/** A matched ffmpeg time (hours, minutes, "SS.hh") in minutes. */
export const convertToMinutes = (hours: string, minutes: string, seconds: string): number =>
  Number(hours) * 60 + Number(minutes) + Number(seconds) / 60;

/** A matched ffmpeg time (hours, minutes, "SS.hh") in seconds. */
export const convertToSeconds = (hours: string, minutes: string, seconds: string): number =>
  Number(hours) * 3600 + Number(minutes) * 60 + Number(seconds);
