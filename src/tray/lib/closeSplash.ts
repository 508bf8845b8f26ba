import { getWindow } from '../../framework';

/**
 * Closes the splash window when it is open and waits for the close. Failures are left to the
 * caller: every caller starts it without waiting, and the splash page has its own watchdog.
 */
export async function closeSplash(): Promise<void> {
  const splash = await getWindow('splash');
  if (splash !== null) await splash.close();
}
