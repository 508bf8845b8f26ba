// The settings record as the views see it: read whole when a view is shown, written whole a
// second after the last change, so a burst of changes reaches the store once.
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { withDefaultSettings, type Settings } from '../../common/settings';
import { store } from '../../common/store';

/** The stored record completed with the defaults; the defaults alone when none is stored. */
export async function readSettings(): Promise<Settings> {
  return withDefaultSettings(await store.get('settings'));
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

/** The page's one writer of `settings`, shared by its General and Misc views. */
export const saveSettings = debouncedWriter<Settings>((record) => {
  store.set('settings', record).catch((failure: unknown) => {
    error(`Error saving settings: ${getErrorMessage(failure)}`);
  });
});
