// Quitting from the tray menu: the quit signal goes out (or is skipped offline) first.
import { process } from '../framework';
import { error } from '../common/log';
import { sendSignal } from '../common/signals';

/** What the quit entry shows. */
export interface QuitEntry {
  readonly label: string;
  readonly disabled: boolean;
}

export const QUIT_READY: QuitEntry = { label: 'Quit', disabled: false };
export const QUITTING: QuitEntry = { label: 'Quitting...', disabled: true };

/**
 * Shows the entry as quitting, waits for the quit signal, and ends the program with code 0
 * whatever the signal's outcome; a failed signal puts the entry back first.
 */
export async function quitApplication(show: (entry: QuitEntry) => void): Promise<void> {
  show(QUITTING);
  try {
    await sendSignal('APP_QUIT');
  } catch (failure) {
    error(`Error while quitting the application: ${String(failure)}`);
    show(QUIT_READY);
  }
  await process.exit(0);
}
