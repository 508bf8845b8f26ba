// The rules of the whole-number field.

const PASSING_KEYS = new Set(['Backspace', 'Tab', 'ArrowUp', 'ArrowDown']);

/**
 * Whether a key may reach the field: digits (unless the number they make would pass `max`),
 * Backspace, Tab and the up and down arrows; nothing else. With text selected, a digit
 * replaces it, so the number is the digit alone.
 */
export function keyPasses(
  key: string,
  value: number,
  hasSelection: boolean,
  max: number | undefined,
): boolean {
  if (PASSING_KEYS.has(key)) return true;
  if (!/^[0-9]$/.test(key)) return false;
  if (max === undefined) return true;
  const next = Number(hasSelection ? key : `${value}${key}`);
  return next <= max;
}

/** The value after leaving the field: empty or zero becomes the minimum. */
export const valueOnLeave = (text: string, min: number): number => {
  const value = Number(text);
  return text === '' || !Number.isFinite(value) || value === 0 ? min : value;
};

export const increased = (value: number, max?: number): number =>
  max === undefined ? value + 1 : Math.min(value + 1, max);

export const decreased = (value: number, min: number): number => Math.max(value - 1, min);
