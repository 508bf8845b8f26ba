import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, type FakeProgram } from './testServices';
import { OFFLINE_MESSAGE, tryDownload } from './tryDownload';

/** An operation that fails `failures` times (with "fail 1", "fail 2"...) and then succeeds. */
function flaky(failures: number) {
  let calls = 0;
  return vi.fn(async () => {
    calls += 1;
    if (calls <= failures) throw new Error(`fail ${calls}`);
    return 'result';
  });
}

describe('tryDownload', () => {
  let program: FakeProgram;
  beforeEach(() => {
    vi.useFakeTimers();
    program = installFakeProgram();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  /** Probe answer: a status, or a thrown failure for "unreachable". */
  function probe(status: number): void {
    vi.stubGlobal('__FW_PAGE_SETTINGS__', { CONNECTIVITY_PROBE_URL: 'http://127.0.0.1:9/' });
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response(null, { status })),
    );
  }

  it('succeeds after two failures, pausing a second before each retry', async () => {
    const fn = flaky(2);
    const done = tryDownload(fn);

    await vi.advanceTimersByTimeAsync(0);
    expect(fn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(999);
    expect(fn).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fn).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1000);

    await expect(done).resolves.toBeUndefined();
    expect(fn).toHaveBeenCalledTimes(3);
    expect(program.logged).toEqual([
      [1, 'Error downloading: fail 1'],
      [1, 'Error downloading: fail 2'],
    ]);
  });

  it.each([
    ['offline', 503, OFFLINE_MESSAGE],
    ['online', 200, new Error('fail 3')],
  ])('after three failures while %s gives %s', async (_case, status, outcome) => {
    probe(status);
    const fn = flaky(3);
    const done = tryDownload(fn);
    const settled = done.then(
      (value) => value,
      (failure: unknown) => failure,
    );
    // Two pauses only: nothing waits after the last attempt.
    await vi.advanceTimersByTimeAsync(2000);

    expect(await settled).toEqual(outcome);
    expect(fn).toHaveBeenCalledTimes(3);
    expect(program.logged).toHaveLength(3);
  });

  it.each([0, -1])('with %d tries runs nothing', async (retries) => {
    const fn = flaky(0);
    await expect(tryDownload(fn, retries)).resolves.toBeUndefined();
    expect(fn).not.toHaveBeenCalled();
  });
});
