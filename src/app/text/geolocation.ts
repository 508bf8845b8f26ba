// The user's country, as the installation's geolocation service answers it.
import { NO_COUNTRY } from './languageList';

/** A geolocation request that takes longer than this gives no country. */
export const GEOLOCATION_TIMEOUT_MS = 5000;

/**
 * The text of the field `country` of one request to `address`; "N/A" when no address is set,
 * the request fails or takes too long, the answer is no JSON or holds no text there.
 */
export async function fetchCountry(
  address: string | undefined,
  fetchFn: typeof fetch = fetch,
): Promise<string> {
  if (address === undefined) return NO_COUNTRY;
  try {
    const response = await fetchFn(address, {
      signal: AbortSignal.timeout(GEOLOCATION_TIMEOUT_MS),
    });
    if (!response.ok) return NO_COUNTRY;
    const body: unknown = await response.json();
    const country = (body as { country?: unknown } | null)?.country;
    return typeof country === 'string' && country !== '' ? country : NO_COUNTRY;
  } catch {
    return NO_COUNTRY;
  }
}
