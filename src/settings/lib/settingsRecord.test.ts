import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from '../../common/settings';
import { installFakeProgram } from '../../common/testServices';

beforeEach(() => {
  vi.resetModules();
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

async function page(stored: Record<string, unknown> = {}) {
  const program = installFakeProgram(stored, 'settings');
  await (await import('../../common/store')).store.loadStore();
  const lib = await import('./settingsRecord');
  const writes = () => program.fw.calls.filter((c) => c.cmd === 'plugin:store|set');
  return { ...lib, program, writes };
}

describe('saveSettings', () => {
  it('writes once, every change, a second after the last of quick changes', async () => {
    const { saveSettings, writes, program } = await page();
    saveSettings({ enableAutoStart: true });
    await vi.advanceTimersByTimeAsync(600);
    saveSettings({ launchOnStartup: true });
    await vi.advanceTimersByTimeAsync(999);
    expect(writes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes()).toHaveLength(1);
    expect(program.data.get('settings')).toEqual({
      ...DEFAULT_SETTINGS,
      enableAutoStart: true,
      launchOnStartup: true,
    });
  });

  it('writes each of two changes made more than a second apart', async () => {
    const { saveSettings, writes } = await page();
    saveSettings({ hotkey: 'Control+Alt+KeyA' });
    await vi.advanceTimersByTimeAsync(1500);
    saveSettings({ hotkey: 'Control+Alt+KeyB' });
    await vi.advanceTimersByTimeAsync(1500);
    expect(writes().map((c) => (c.args?.['value'] as { hotkey: string }).hotkey)).toEqual([
      'Control+Alt+KeyA',
      'Control+Alt+KeyB',
    ]);
  });

  it('keeps a switch changed in one view when another view saves its own field', async () => {
    const { saveSettings, readSettings, program } = await page({
      settings: { ...DEFAULT_SETTINGS, tempFolder: '/old' },
    });
    // General flips a switch; Misc, shown within the quiet time, reads and picks a folder.
    saveSettings({ enableAutoStart: true });
    const shownInMisc = await readSettings();
    saveSettings({ tempFolder: '/new' });
    await vi.advanceTimersByTimeAsync(1000);
    expect(shownInMisc.enableAutoStart).toBe(true);
    expect(program.data.get('settings')).toEqual({
      ...DEFAULT_SETTINGS,
      enableAutoStart: true,
      tempFolder: '/new',
    });
    // A later change of the folder alone leaves the switch as it is.
    saveSettings({ tempFolder: '/third' });
    await vi.advanceTimersByTimeAsync(1000);
    expect(program.data.get('settings')).toMatchObject({
      enableAutoStart: true,
      tempFolder: '/third',
    });
  });
});

describe('readSettings', () => {
  it.each([
    ['nothing stored', {}, DEFAULT_SETTINGS],
    [
      'a partial record, whose fields win and whose unknown fields stay',
      { settings: { hotkey: 'Control+KeyK', extra: 1 } },
      { ...DEFAULT_SETTINGS, hotkey: 'Control+KeyK', extra: 1 },
    ],
  ])('gives the defaults completed by %s', async (_name, stored, expected) => {
    const { readSettings } = await page(stored);
    expect(await readSettings()).toEqual(expected);
  });
});
