import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram } from './testServices';

const KEY = 'eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJl';

beforeEach(() => {
  vi.resetModules();
  vi.stubGlobal('__FW_PAGE_SETTINGS__', { SUPABASE_URL: 'http://127.0.0.1:9' });
  // The web view has one; Node 20 does not, and the client only needs it to exist.
  vi.stubGlobal('WebSocket', class {});
});

describe('getSupabase', () => {
  it('makes one client per page and keeps it', async () => {
    const { fw } = installFakeProgram();
    fw.handle('get_constant_value', () => KEY);
    const { getSupabase } = await import('./supabase');
    const first = await getSupabase();
    expect(await getSupabase()).toBe(first);
    expect(fw.calls.filter((c) => c.cmd === 'get_constant_value')).toEqual([
      { cmd: 'get_constant_value', args: { key: 'SUPABASE_ANON_KEY' } },
    ]);
  });

  it('fails without a key, holds nothing and asks again next time', async () => {
    const { fw } = installFakeProgram();
    const answers = [null, KEY];
    fw.handle('get_constant_value', () => answers.shift());
    const { getSupabase } = await import('./supabase');
    await expect(getSupabase()).rejects.toThrow('not configured');
    await expect(getSupabase()).resolves.toBeDefined();
  });

  it('keeps the key out of the log once it has been asked for', async () => {
    const { fw, logged } = installFakeProgram();
    fw.handle('get_constant_value', () => KEY);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { getSupabase } = await import('./supabase');
    const { error } = await import('./log');
    await getSupabase();
    error(`request failed: apikey=${KEY}`);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(logged).toEqual([[1, 'request failed: apikey=[redacted]']]);
  });
});
