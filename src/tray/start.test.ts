import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installTrayProgram, settleAll } from './testing/trayProgram';

beforeEach(() => {
  vi.resetModules();
});

describe('tray page start', () => {
  it('mounts the menu after the whole start-up, then takes deep links in', async () => {
    const p = await installTrayProgram();
    const { startTrayPage } = await import('./start');
    const seenAtMount: { lines: string[]; intake: number }[] = [];
    await startTrayPage(() => {
      seenAtMount.push({ lines: p.lines(), intake: p.fw.listenerCount('deep-link://new-url') });
    });
    expect(seenAtMount).toEqual([
      { lines: expect.arrayContaining(['info Checking for updates']), intake: 0 },
    ]);
    expect(p.fw.listenerCount('deep-link://new-url')).toBe(1);
  });

  it('mounts the menu when the controller could not read the user data', async () => {
    const p = await installTrayProgram();
    p.fw.handle('plugin:store|get', () => {
      throw 'store file unreadable';
    });
    const { startTrayPage } = await import('./start');
    const mount = vi.fn();
    await startTrayPage(mount);
    expect(mount).toHaveBeenCalledTimes(1);
    expect(p.reported().map(([id]) => id)).toEqual(['InitializationError']);
    expect(p.fw.listenerCount('vantorel:open')).toBe(0);
  });

  it('starts nothing when the store cannot be loaded', async () => {
    const p = await installTrayProgram();
    p.fw.handle('plugin:store|load', () => {
      throw 'store refused';
    });
    const { startTrayPage } = await import('./start');
    const mount = vi.fn();
    await expect(startTrayPage(mount)).rejects.toBe('store refused');
    await settleAll();
    expect(mount).not.toHaveBeenCalled();
    expect(p.lines()).not.toContain('info Initializing app');
    expect(p.fw.listenerCount('deep-link://new-url')).toBe(0);
  });
});
