// Ending and restarting the program.
import { invoke } from './core';

/** Ends the program with `code` as its exit status. */
export async function exit(code = 0): Promise<void> {
  await invoke('plugin:process|exit', { code });
}

/** Ends the program and starts it again with the same arguments. */
export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart');
}
