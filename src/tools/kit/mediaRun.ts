// What the panels of the tools whose jobs report progress (ffmpeg) show of a run, and the
// targets a converting tool offers, as pure functions.
import type { ListedFile } from './files';

/**
 * The share of the run done, in whole per cent: the rows' progress added up over `counted`
 * rows (every listed row unless told otherwise, so a row that never runs holds it below 100).
 */
export function overallProgress(files: readonly ListedFile[], counted = files.length): number {
  if (counted <= 0) return 0;
  const done = files.reduce((sum, file) => sum + file.progress, 0);
  return Math.round(done / counted);
}

/** What the start button reads while the run goes: "Conversion in progress... 42%". */
export const runningLabel = (busy: string, percentage: number): string => `${busy} ${percentage}%`;

/** A row whose job ended without a result: stopped, or failed (a failure looks like a stop). */
export const endedWithoutResult = (file: ListedFile): boolean =>
  file.completed && (file.canceled || file.error !== undefined);

/** Every row of the run ended without a result: the run shows its canceled box. */
export const allEndedWithoutResult = (runnable: readonly ListedFile[]): boolean =>
  runnable.length > 0 && runnable.every(endedWithoutResult);

export interface TargetChoice {
  readonly label: string;
  readonly value: string;
  readonly disabled: boolean;
}

/** The targets, those disabled whose label names the extension of a file listed since the reset. */
export function targetChoices(
  targets: readonly { readonly label: string; readonly value: string }[],
  seenExtensions: readonly string[],
): TargetChoice[] {
  return targets.map((target) => ({
    ...target,
    disabled: seenExtensions.includes(target.label.toLowerCase()),
  }));
}

/** The first target still enabled, else `fallback`. */
export const firstEnabled = (choices: readonly TargetChoice[], fallback: string): string =>
  choices.find((choice) => !choice.disabled)?.value ?? fallback;
