// How many times the splash window has relaunched the program during slow starts, kept in the
// pages' shared local storage.

export const RETRY_COUNT_KEY = 'retry-count';

/**
 * The stored count: absent, empty or unreadable (not a whole number of 1 or more) counts as 1,
 * so a damaged value can never keep the program from its relaunch offer or its report.
 */
export function readRetryCount(storage: Pick<Storage, 'getItem'> = localStorage): number {
  const text = storage.getItem(RETRY_COUNT_KEY);
  if (text === null || !/^\s*\d+\s*$/.test(text)) return 1;
  const count = Number.parseInt(text, 10);
  return count >= 1 ? count : 1;
}

/** Forgets the relaunches: a start has completed, so earlier slow starts no longer count. */
export function clearRetryCount(storage?: Pick<Storage, 'removeItem'>): void {
  try {
    (storage ?? globalThis.localStorage).removeItem(RETRY_COUNT_KEY);
  } catch {
    // Storage that cannot be written keeps the old count; the next slow start reads it.
  }
}
