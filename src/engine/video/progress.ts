// Reading ffmpeg's error output: the input's length and the progress of the output.
import { convertToSeconds } from './tables';

const DURATION = /Duration: (\d{2}):(\d{2}):(\d{2})\.(\d{2})/;
const TIME = /time=(\d{2}):(\d{2}):(\d{2})\.(\d{2})/;

function seconds(match: RegExpMatchArray | null): number | undefined {
  if (match === null) return undefined;
  const [, hours = '0', minutes = '0', whole = '0', hundredths = '0'] = match;
  return convertToSeconds(hours, minutes, `${whole}.${hundredths}`);
}

/** The input's length in seconds from a "Duration:" line, else undefined. */
export const readDuration = (line: string): number | undefined => seconds(line.match(DURATION));

/** The elapsed output time of a line, else undefined. */
export const readTime = (line: string): number | undefined => seconds(line.match(TIME));

/** How one operation reads its lines. */
export interface ProgressRule {
  /** Whether a line reports progress. */
  readonly isProgressLine: (line: string) => boolean;
  /** The size of a progress line in bytes (0 when it has none). */
  readonly sizeOf: (line: string) => number;
  readonly rounded: boolean;
}

const KIB = 1024;

/** Video: the whole number after "size=", in KiB. */
const videoSize = (line: string): number => Number(line.match(/size=\s*(\d+)/)?.[1] ?? 0) * KIB;

export const CONVERT_LINES: ProgressRule = {
  isProgressLine: (line) => /^(size|frame)=/.test(line),
  sizeOf: videoSize,
  rounded: false,
};
export const SPEED_LINES: ProgressRule = {
  isProgressLine: (line) => /^frame=/.test(line),
  sizeOf: videoSize,
  rounded: false,
};
export const OPTIMIZE_LINES: ProgressRule = {
  isProgressLine: (line) => TIME.test(line),
  sizeOf: videoSize,
  rounded: true,
};

// ffmpeg 5.1 writes the size in "kB" (of 1024 bytes); later versions write "KiB".
const AUDIO_SIZE = /size=\s*(\d+)(?:KiB|kB)/;
export const AUDIO_LINES: ProgressRule = {
  isProgressLine: (line) => AUDIO_SIZE.test(line) && TIME.test(line),
  sizeOf: (line) => Number(line.match(AUDIO_SIZE)?.[1] ?? 0) * KIB,
  rounded: true,
};

/**
 * The percentage a line reports for a job of `length` seconds: 100 x time / length, rounded
 * when the rule says so, at most 100; 0 while no positive length is known.
 */
export function percentageOf(line: string, length: number | undefined, rule: ProgressRule): number {
  if (length === undefined || !(length > 0)) return 0;
  const raw = (100 * (readTime(line) ?? 0)) / length;
  return Math.min(rule.rounded ? Math.round(raw) : raw, 100);
}
