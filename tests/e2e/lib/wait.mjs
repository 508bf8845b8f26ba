// Waiting on conditions: every end-to-end check polls for the state it needs instead of
// sleeping for a fixed time, so slow CI machines only make a run longer, never red.

import { existsSync, statSync } from 'node:fs';

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Calls `probe` until it returns a value other than undefined/false/null and returns that value.
 * Errors thrown by `probe` count as "not yet"; the last one is reported when time runs out.
 * `what` may be a function, asked only then, to describe the last state seen.
 */
export async function waitFor(
  probe,
  { timeout = 30_000, interval = 100, what = 'condition' } = {},
) {
  const deadline = Date.now() + timeout;
  let lastError;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== false && value !== null) return value;
      lastError = undefined;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() >= deadline) {
      const cause = lastError ? `: ${lastError.message ?? lastError}` : '';
      const subject = typeof what === 'function' ? what() : what;
      throw new Error(`timed out after ${timeout} ms waiting for ${subject}${cause}`);
    }
    await sleep(interval);
  }
}

/** Outputs are reserved as empty files while they are made: waits until all of `paths` hold data. */
export const waitForFiles = (paths, what) =>
  waitFor(() => paths.every((path) => existsSync(path) && statSync(path).size > 0), {
    what,
    timeout: 120_000,
  });
