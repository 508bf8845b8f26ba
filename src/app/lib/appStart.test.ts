import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, settle } from '../../common/testServices';

async function freshStart() {
  // The announcement is once per page: every test gets a fresh page's modules.
  vi.resetModules();
  const { startToolWindow } = await import('./appStart');
  const { store: pageStore } = await import('../../common/store');
  return { startToolWindow, pageStore };
}

describe('startToolWindow', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  it('closes the splash, answers the name and announces app-ready once per page', async () => {
    const fake = installFakeProgram({ name: 'Ada' });
    fake.fw.handle('plugin:window|get_all_windows', () => ['tray', 'splash']);
    fake.fw.handle('plugin:window|close', () => null);
    const { startToolWindow, pageStore } = await freshStart();
    await pageStore.loadStore();

    // Development builds run mount effects twice.
    const names = [await startToolWindow(pageStore), await startToolWindow(pageStore)];
    await settle();

    expect(names).toEqual(['Ada', 'Ada']);
    expect(fake.fw.emitted.filter(({ event }) => event === 'app-ready')).toEqual([
      { event: 'app-ready', payload: undefined },
    ]);
    expect(fake.fw.calls.filter(({ cmd }) => cmd === 'plugin:window|close')[0]?.args).toEqual({
      label: 'splash',
    });
  });

  it('announces even when the splash is gone and the store cannot answer', async () => {
    const fake = installFakeProgram();
    fake.fw.handle('plugin:window|get_all_windows', () => ['tray']);
    fake.fw.handle('plugin:store|get', () => {
      throw 'store unreadable';
    });
    const { startToolWindow, pageStore } = await freshStart();
    await pageStore.loadStore();

    expect(await startToolWindow(pageStore)).toBeUndefined();
    await settle();
    expect(fake.fw.emitted.map(({ event }) => event)).toEqual(['app-ready']);
    expect(fake.fw.calls.some(({ cmd }) => cmd === 'plugin:window|close')).toBe(false);
  });
});
