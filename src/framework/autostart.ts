// Starting the program at login. The entry runs the program without arguments.
import { invoke } from './core';

export async function enable(): Promise<void> {
  await invoke('plugin:autostart|enable');
}

export async function disable(): Promise<void> {
  await invoke('plugin:autostart|disable');
}

/** True when the desktop will start the program at the next login. */
export const isEnabled = (): Promise<boolean> => invoke<boolean>('plugin:autostart|is_enabled');
