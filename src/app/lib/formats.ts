// The file formats the tools take, as the drop overlay lists them.
import type { AppTab } from './tabs';

export const SUPPORTED_IMAGE_FORMATS: readonly string[] = [
  'png',
  'webp',
  'jpeg',
  'jpg',
  'ppm',
  'heic',
  'heif',
  'raf',
  'rw2',
  'nef',
  'cr2',
  'dng',
  'avif',
];

export const SUPPORTED_VIDEO_FORMATS: readonly string[] = ['mp4', 'mov', 'avi', 'mkv', 'webm'];

export const SUPPORTED_AUDIO_FORMATS: readonly string[] = ['mp3', 'wav', 'm4a', 'aac', 'ogg'];

export const SUPPORTED_PDF_FORMATS: readonly string[] = ['pdf'];

const BY_TAB: ReadonlyMap<string, readonly string[]> = new Map([
  ['image', SUPPORTED_IMAGE_FORMATS],
  ['video', SUPPORTED_VIDEO_FORMATS],
  ['audio', SUPPORTED_AUDIO_FORMATS],
  ['pdf', SUPPORTED_PDF_FORMATS],
]);

/**
 * The overlay's list once `tab` is selected. Only four tabs name a list; the others keep the
 * one shown before (none when the window opened on them).
 */
export function dropFormats(tab: AppTab | string, previous: readonly string[]): readonly string[] {
  return BY_TAB.get(tab) ?? previous;
}
