// Titles as file names, times as text, and yt-dlp's progress lines.

/** The title without path separators and control characters, nothing else changed. */
export const cleanTitle = (title: string): string =>
  // eslint-disable-next-line no-control-regex
  title.replace(/[/\u0000-\u001f\u007f]/g, '');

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
