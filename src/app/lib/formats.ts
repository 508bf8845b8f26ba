// The file formats the tools take, as the drop overlay lists them.
import {
  SUPPORTED_AUDIO_FORMATS,
  SUPPORTED_IMAGE_FORMATS,
  SUPPORTED_PDF_FORMATS,
  SUPPORTED_VIDEO_FORMATS,
} from '../../engine/formats';
import type { AppTab } from './tabs';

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
