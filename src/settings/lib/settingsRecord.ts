// The settings record as the views see it: read whole when a view is shown, written whole a
// second after the last change, so a burst of changes reaches the store once.
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { withDefaultSettings, type Settings } from '../../common/settings';
import { store } from '../../common/store';

/** The fields changed in the views and not written yet. */
let pending: Partial<Settings> = {};

/**
 * The stored record completed with the defaults (the defaults alone when none is stored), with
 * the changes not written yet: a view shown within the quiet time sees them.
 */
export async function readSettings(): Promise<Settings> {
  return { ...withDefaultSettings(await store.get('settings')), ...pending };
}

/** Quiet time after the last change before the record is written. */
export const SAVE_DELAY_MS = 1000;

/**
 * A trailing debounce of `write`: `delay` ms after its last call, the record of that last call
 * is written once.
 */
export function debouncedWriter<T>(
  write: (value: T) => void,
  delay = SAVE_DELAY_MS,
): (value: T) => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return (value: T) => {
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = undefined;
      write(value);
    }, delay);
  };
}

/** Puts the changes gathered so far over the record as it is stored now, in one write. */
async function writePending(): Promise<void> {
  const change = pending;
  pending = {};
  try {
    const current = withDefaultSettings(await store.get('settings'));
    await store.set('settings', { ...current, ...change });
  } catch (failure) {
    error(`Error saving settings: ${getErrorMessage(failure)}`);
  }
}

const flushSoon = debouncedWriter<void>(() => void writePending());

/**
 * The page's one writer of `settings`, shared by its General and Misc views. Each view hands
 * over only the fields it changed; a second after the last change they are written over the
 * stored record together, so a change made in one view is never undone by the other.
 */
export function saveSettings(change: Partial<Settings>): void {
  pending = { ...pending, ...change };
  flushSoon();
}
