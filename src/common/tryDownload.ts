// Downloads that may fail on a flaky connection are tried a few times, a second apart.
import { getErrorMessage } from './errors';
import { error } from './log';
import { isOnline } from './network';

export const OFFLINE_MESSAGE = 'No internet connection. Some features may not work properly.';
const PAUSE_MS = 1000;

/**
 * Runs `fn` up to `retries` times until it succeeds, pausing one second between attempts and
 * logging every failure. After the last failure: offline, the offline text is returned (a
 * result, not a failure); online, the last failure is thrown unchanged.
 */
export async function tryDownload(
  fn: () => Promise<unknown>,
  retries = 3,
): Promise<string | undefined> {
  for (let attempt = 1; attempt <= retries; attempt++) {
    try {
      await fn();
      return undefined;
    } catch (failure) {
      error(`Error downloading: ${getErrorMessage(failure)}`);
      if (attempt === retries) {
        if (!(await isOnline())) return OFFLINE_MESSAGE;
        throw failure;
      }
      await new Promise((resolve) => setTimeout(resolve, PAUSE_MS));
    }
  }
  return undefined;
}
