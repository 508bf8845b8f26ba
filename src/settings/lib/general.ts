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

// The desktop's entry follows the switch in the order the user flipped it: a quick on-off must
// not end with the entry written after it was removed.
let launchChanges: Promise<unknown> = Promise.resolve();

/** Adds or removes the login entry after every earlier change; rejects when the desktop refused. */
export function setLaunchAtLogin(enabled: boolean): Promise<void> {
  const change = launchChanges.then(() => (enabled ? autostart.enable() : autostart.disable()));
  launchChanges = change.catch(() => undefined);
  return change;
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
