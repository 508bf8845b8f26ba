import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from '../../common/settings';
import { installFakeProgram } from '../../common/testServices';

beforeEach(() => {
  vi.resetModules();
});

async function setUp(stored: Record<string, unknown>, local: Record<string, string>) {
  installFakeProgram(stored);
  vi.stubGlobal('localStorage', { getItem: (key: string) => local[key] ?? null });
  const { store } = await import('../../common/store');
  await store.loadStore();
  return import('./autoStart');
}

const on = { settings: { ...DEFAULT_SETTINGS, enableAutoStart: true } };
const off = { settings: { ...DEFAULT_SETTINGS, enableAutoStart: false } };
const options = { 'image-convert-config': '{"format":"webp"}' };

describe('handleAutoStart', () => {
  it.each([
    ['from the intake, switched on, with options', on, options, true, [{ format: 'webp' }]],
    ['from the intake, switched on, no options stored', on, {}, true, [undefined]],
    [
      'from the intake, empty stored options',
      on,
      { 'image-convert-config': '' },
      true,
      [undefined],
    ],
    ['from the intake, switched off', off, options, true, null],
    ['from the intake, no settings stored', {}, options, true, null],
    ['dropped files, switched on', on, options, false, null],
  ])('%s', async (_case, stored, local, autoStart, expectedArgs) => {
    const { handleAutoStart } = await setUp(stored, local);
    const process = vi.fn(async () => undefined);
    await handleAutoStart(process, autoStart, 'image-convert-config');
    if (expectedArgs === null) expect(process).not.toHaveBeenCalled();
    else expect(process).toHaveBeenCalledWith(...expectedArgs);
  });

  it('runs nothing by default: files not from the intake', async () => {
    const { handleAutoStart } = await setUp(on, options);
    const process = vi.fn();
    await handleAutoStart(process, undefined, 'image-convert-config');
    expect(process).not.toHaveBeenCalled();
  });

  it('fails on stored options that are not JSON, before anything runs', async () => {
    const { handleAutoStart } = await setUp(off, { 'image-convert-config': '{broken' });
    const process = vi.fn();
    await expect(handleAutoStart(process, true, 'image-convert-config')).rejects.toThrow(
      SyntaxError,
    );
    expect(process).not.toHaveBeenCalled();
  });

  it('passes the failure of the start routine on', async () => {
    const { handleAutoStart } = await setUp(on, {});
    await expect(
      handleAutoStart(() => Promise.reject(new Error('tool failed')), true, 'k'),
    ).rejects.toThrow('tool failed');
  });
});
