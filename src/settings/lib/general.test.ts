import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from '../../common/settings';
import { installFakeProgram } from '../../common/testServices';

beforeEach(() => {
  vi.resetModules();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

async function general(stored: Record<string, unknown>, loginEntry: boolean) {
  const program = installFakeProgram({ settings: stored });
  program.fw.handle('plugin:autostart|is_enabled', () => loginEntry);
  await (await import('../../common/store')).store.loadStore();
  return { ...(await import('./general')), program };
}

describe('the General view', () => {
  it.each([
    ['shows the stored choice until the user switched it here', false, true, false],
    ['then shows whether the login entry exists', true, false, true],
  ])('%s', async (_name, toggled, loginEntry, shown) => {
    const { readGeneralSettings } = await general(
      { launchOnStartup: !loginEntry, autoLaunchToggled: toggled },
      loginEntry,
    );
    expect(await readGeneralSettings()).toEqual({
      ...DEFAULT_SETTINGS,
      autoLaunchToggled: toggled,
      launchOnStartup: shown ? loginEntry : !loginEntry,
    });
  });

  it.each([
    [false, 'plugin:global-shortcut|unregister', { shortcuts: ['Control+Alt+KeyK'] }],
    [true, 'register_hotkey', { hotkey: 'Control+Alt+KeyK' }],
  ])('turning the shortcut switch to %s releases or registers it', async (on, cmd, args) => {
    const { applyHotkeySwitch, program } = await general({}, false);
    program.fw.handle(cmd, () => (cmd === 'register_hotkey' ? null : []));
    await applyHotkeySwitch(on, 'Control+Alt+KeyK');
    expect(program.fw.calls.filter((c) => c.cmd === cmd)).toEqual([{ cmd, args }]);
  });

  it('applies quick flips of the launch switch to the desktop in order', async () => {
    const { setLaunchAtLogin, program } = await general({}, false);
    const done: string[] = [];
    let release: () => void = () => undefined;
    program.fw.handle('plugin:autostart|enable', () =>
      new Promise<void>((r) => (release = r)).then(() => done.push('enable')),
    );
    program.fw.handle('plugin:autostart|disable', () => void done.push('disable'));
    const on = setLaunchAtLogin(true);
    const off = setLaunchAtLogin(false);
    await new Promise((r) => setTimeout(r, 10));
    expect(done).toEqual([]);
    release();
    await Promise.all([on, off]);
    expect(done).toEqual(['enable', 'disable']);
  });

  it('replaces the shortcut in force, passing it as the old one', async () => {
    const { changeShortcut, program } = await general({}, false);
    program.fw.handle('register_hotkey', () => {
      throw 'Failed to register hotkey: taken';
    });
    await expect(changeShortcut('Control+Alt+KeyK', 'Cmd+Alt+S')).rejects.toBe(
      'Failed to register hotkey: taken',
    );
    expect(program.fw.calls.at(-1)).toEqual({
      cmd: 'register_hotkey',
      args: { hotkey: 'Control+Alt+KeyK', oldHotkey: 'Cmd+Alt+S' },
    });
  });
});
