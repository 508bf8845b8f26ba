// Random identifiers drawn from the web crypto source.

/** The URL-safe alphabet of 64 characters: "_", "-", digits, lower and upper case letters. */
export const URL_SAFE_ALPHABET = '_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ';

/**
 * A random id of `length` characters over the URL-safe alphabet. 64 divides 256, so taking the
 * low six bits of each random byte keeps every character equally likely.
 */
export function randomId(length = 21): string {
  const bytes = crypto.getRandomValues(new Uint8Array(length));
  let id = '';
  for (const byte of bytes) id += URL_SAFE_ALPHABET[byte & 63];
  return id;
}
