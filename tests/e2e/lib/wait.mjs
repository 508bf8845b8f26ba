// Waiting on conditions: every end-to-end check polls for the state it needs instead of
// sleeping for a fixed time, so slow CI machines only make a run longer, never red.

import { existsSync } from 'node:fs';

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

/**
 * Waits until all of `paths` exist. An output takes its name only once it is whole, so one
 * that shows up empty is a fault the caller's checks of its content are there to catch.
 */
export const waitForFiles = (paths, what) =>
  waitFor(() => paths.every((path) => existsSync(path)), {
    what,
    timeout: 120_000,
  });
