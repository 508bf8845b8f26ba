// Titles as file names, times as text, and yt-dlp's progress lines.

/** The title without path separators and control characters, nothing else changed. */
export const cleanTitle = (title: string): string =>
  // eslint-disable-next-line no-control-regex
  title.replace(/[/\u0000-\u001f\u007f]/g, '');

// File systems take names of up to 255 bytes; room is left for the counter and the extension.
const MAX_STEM_BYTES = 200;
const utf8 = new TextEncoder();

/**
 * The cleaned title as a file name's stem: cut to whole characters within 200 bytes, so that a
 * long title (a page's whole description) still names a file, and `fallback` for a title with
 * nothing left in it, which would make a hidden file of the extension alone.
 */
export function titleStem(title: string, fallback: string): string {
  let stem = '';
  let bytes = 0;
  for (const character of cleanTitle(title)) {
    bytes += utf8.encode(character).length;
    if (bytes > MAX_STEM_BYTES) break;
    stem += character;
  }
  return stem.trim() === '' ? fallback : stem;
}

const pad = (value: number): string => String(value).padStart(2, '0');

/** Hours, minutes and seconds (the seconds not rounded), at least two characters each. */
export function secondsToHms(seconds: number): string {
  const hours = Math.floor(seconds / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  return `${pad(hours)}:${pad(minutes)}:${pad(seconds % 60)}`;
}

const PROGRESS = /\[download\]\s+(\d+\.\d+)%/;

/**
 * The whole percentage (rounded up) of a progress piece, or undefined. `anchored`: only pieces
 * that begin with "[download]" count.
 */
export function downloadProgress(piece: string, anchored: boolean): number | undefined {
  if (anchored && !piece.startsWith('[download]')) return undefined;
  const match = piece.match(PROGRESS);
  return match === null ? undefined : Math.ceil(Number(match[1]));
}
