// What the General view does to the system: launch at login and the global shortcut.
import { autostart, commands, globalShortcut } from '../../framework';
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import type { Settings } from '../../common/settings';
import { readSettings } from './settingsRecord';

/**
 * The record the General view shows. Once the user has switched launch at login here, the
 * switch shows the desktop's own state (the entry may have been removed outside the program);
 * until then, the stored choice.
 */
export async function readGeneralSettings(): Promise<Settings> {
  const record = await readSettings();
  if (!record.autoLaunchToggled) return record;
  try {
    return { ...record, launchOnStartup: await autostart.isEnabled() };
  } catch (failure) {
    error(`Error reading launch at login: ${getErrorMessage(failure)}`);
    return record;
  }
}

/** Adds or removes the login entry; rejects when the desktop refused. */
export async function setLaunchAtLogin(enabled: boolean): Promise<void> {
  if (enabled) await autostart.enable();
  else await autostart.disable();
}

/**
 * Makes the shortcut switch act: off releases the shortcut, on registers it again. Failures are
 * logged; the switch keeps the user's choice, which start-up follows.
 */
export async function applyHotkeySwitch(enabled: boolean, hotkey: string): Promise<void> {
  try {
    if (enabled) await commands.registerHotkey(hotkey);
    else await globalShortcut.unregister(hotkey);
  } catch (failure) {
    error(`Error ${enabled ? 'enabling' : 'disabling'} hotkey: ${getErrorMessage(failure)}`);
  }
}

/** Replaces the registered shortcut `current` with `next`; rejects with the native text. */
export async function changeShortcut(next: string, current: string): Promise<void> {
  await commands.registerHotkey(next, current);
}
