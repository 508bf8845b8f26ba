import { getWindow } from '../../framework';
import { clearRetryCount } from '../../common/startupRetries';

/**
 * Closes the splash window when it is open and waits for the close. The start has completed
 * by then, so the splash's count of relaunches starts over. Failures are left to the caller:
 * every caller starts it without waiting, and the splash page has its own watchdog.
 */
export async function closeSplash(): Promise<void> {
  clearRetryCount();
  const splash = await getWindow('splash');
  if (splash !== null) await splash.close();
}
