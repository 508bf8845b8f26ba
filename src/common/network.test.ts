import { describe, expect, it, vi } from 'vitest';
import { isOnline } from './network';

const PROBE = 'http://127.0.0.1:9/';

function answer(outcome: number | 'unreachable', attached: boolean) {
  vi.stubGlobal('__FW_PAGE_SETTINGS__', { CONNECTIVITY_PROBE_URL: PROBE });
  vi.stubGlobal('navigator', { onLine: attached });
  const fetch = vi.fn(async () => {
    if (outcome === 'unreachable') throw new TypeError('Load failed');
    return new Response(null, { status: outcome });
  });
  vi.stubGlobal('fetch', fetch);
  return fetch;
}

describe('isOnline', () => {
  it.each([
    ['200', 200, false, true],
    ['204', 204, true, false],
    ['503', 503, true, false],
    ['no answer, network attached', 'unreachable', true, true],
    ['no answer, no network', 'unreachable', false, false],
  ] as const)('probe %s', async (_case, outcome, attached, expected) => {
    const fetch = answer(outcome, attached);
    await expect(isOnline()).resolves.toBe(expected);
    expect(fetch).toHaveBeenCalledWith(PROBE, expect.objectContaining({ method: 'GET' }));
  });

  it('asks anew at every call', async () => {
    const fetch = answer(200, true);
    await isOnline();
    await isOnline();
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});
