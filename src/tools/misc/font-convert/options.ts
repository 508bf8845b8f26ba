// Convert Font: its options and its targets.
import { FONT_TARGETS, type FontTarget } from '../../../engine/font';
import { commonDefaults, type CommonOptions } from '../../kit/jobs';

export interface FontOptions extends CommonOptions {
  /** The target; a stored value may name none of them, and then nothing runs. */
  readonly selectedFormat: string;
}

export const FONT_DEFAULTS: FontOptions = {
  ...commonDefaults('-converted'),
  selectedFormat: 'ttf',
};

export const isFontTarget = (value: string): value is FontTarget =>
  (FONT_TARGETS as readonly string[]).includes(value);

/** The targets, each disabled while a listed font has its extension. */
export function targetChoices(
  seenExtensions: readonly string[],
): { label: string; value: string; disabled: boolean }[] {
  return FONT_TARGETS.map((target) => ({
    label: target.toUpperCase(),
    value: target,
    disabled: seenExtensions.includes(target),
  }));
}

/** The target after an intake: the first one still enabled, else TTF. */
export const targetAfterIntake = (seenExtensions: readonly string[]): string =>
  targetChoices(seenExtensions).find((choice) => !choice.disabled)?.value ?? 'ttf';
