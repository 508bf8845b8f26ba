import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installTrayProgram, settleAll } from './testing/trayProgram';

beforeEach(() => {
  vi.resetModules();
});

afterEach(() => {
  vi.doUnmock('../common/signals');
});

describe('quitting from the tray menu', () => {
  it.each([
    ['online', true, 'Sending signal: APP_QUIT '],
    ['offline', false, 'No network connection. Skipping signal send.'],
  ])('ends the program with code 0 after the quit signal, %s', async (_name, online, line) => {
    const p = await installTrayProgram({ online });
    const { quitApplication, QUITTING } = await import('./quit');
    const shown: unknown[] = [];
    await quitApplication((entry) => shown.push(entry));
    await settleAll();
    expect(shown).toEqual([QUITTING]);
    const signalled = p.fw.calls.findIndex((c) => String(c.args?.['message']).startsWith(line));
    const exited = p.fw.calls.findIndex((c) => c.cmd === 'plugin:process|exit');
    expect(signalled).toBeGreaterThanOrEqual(0);
    expect(exited).toBeGreaterThan(signalled);
    expect(p.argsOf('plugin:process|exit')).toEqual([{ code: 0 }]);
  });

  it('logs a failed quit signal, restores the entry and still exits with code 0', async () => {
    vi.doMock('../common/signals', () => ({
      sendSignal: () => Promise.reject(new Error('collector gone')),
    }));
    const p = await installTrayProgram();
    const { quitApplication, QUITTING, QUIT_READY } = await import('./quit');
    const shown: unknown[] = [];
    await quitApplication((entry) => shown.push(entry));
    await settleAll();
    expect(shown).toEqual([QUITTING, QUIT_READY]);
    expect(p.lines()).toEqual([
      'error Error while quitting the application: Error: collector gone',
    ]);
    expect(p.argsOf('plugin:process|exit')).toEqual([{ code: 0 }]);
  });
});
