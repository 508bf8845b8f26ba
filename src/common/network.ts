// Whether the machine can reach the internet, asked anew at every call.
import { serviceSetting } from './serviceSettings';

/**
 * True when the connectivity probe answers exactly 200, false for any other answer. When the
 * request itself fails, or no probe is configured, the web view's own idea of an attached
 * network decides. No time-out of its own and no cache.
 */
export async function isOnline(): Promise<boolean> {
  const probe = serviceSetting('CONNECTIVITY_PROBE_URL');
  if (probe === undefined) return navigatorOnline();
  try {
    const response = await fetch(probe, { method: 'GET', cache: 'no-store' });
    return response.status === 200;
  } catch {
    return navigatorOnline();
  }
}

function navigatorOnline(): boolean {
  return typeof navigator === 'undefined' ? false : navigator.onLine;
}
