// Values that must never leave the program in a log line or a usage signal. Every service key
// the page obtains is registered here, and the log facade masks registered values.

const secrets = new Set<string>();

/** Remembers `value` as secret; values shorter than 8 characters are too common to mask. */
export function registerSecret(value: string): void {
  if (value.length >= 8) secrets.add(value);
}

/** `text` with every registered secret replaced by "[redacted]". */
export function maskSecrets(text: string): string {
  let masked = text;
  for (const secret of secrets) masked = masked.split(secret).join('[redacted]');
  return masked;
}

/** A copy of `value` with every text inside it masked; other values stay as they are. */
export function maskSecretsDeep<T>(value: T): T {
  if (typeof value === 'string') return maskSecrets(value) as T;
  if (Array.isArray(value)) return value.map((item: unknown) => maskSecretsDeep(item)) as T;
  if (typeof value === 'object' && value !== null) {
    const copy: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(value)) copy[key] = maskSecretsDeep(item);
    return copy as T;
  }
  return value;
}

/** Forgets every registered secret (tests only). */
export function clearSecrets(): void {
  secrets.clear();
}
