// What the video and audio panels show of a run: the percentage in the start button, which
// rows ended without a result, and the pill of a count.
import type { ListedFile } from './files';

/**
 * The run's percentage: the rows' progress added up over `rows` rows of 100 each, rounded.
 * A row reports at most 100 to it, whatever its job said.
 */
export function overallProgress(files: readonly ListedFile[], rows = files.length): number {
  if (rows === 0) return 0;
  const done = files.reduce((sum, file) => sum + Math.min(Math.max(file.progress, 0), 100), 0);
  return Math.round(done / rows);
}

/** A row whose job ended without a result: stopped by the user, or failed. */
export const endedWithout = (file: ListedFile): boolean =>
  file.canceled || (file.completed && file.error !== undefined);

/** Every row that runs ended without a result (the run shows its canceled box). */
export const allEndedWithout = (runnable: readonly ListedFile[]): boolean =>
  runnable.length > 0 && runnable.every(endedWithout);

/** "1 video speed changed." / "3 videos speed changed." */
export const countText = (count: number, type: string, action: string): string =>
  `${count} ${type}${count === 1 ? '' : 's'} ${action}.`;
