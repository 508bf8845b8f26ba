// System-wide keyboard shortcuts ("Cmd+Alt+S", "Control+Shift+KeyK"): one table for the whole
// program, so a shortcut registered anywhere (a page or the native side) cannot be registered
// again until it is unregistered.
import { invoke } from './core';
import { listen } from './event';
import type { UnlistenFn } from './event';

/** The event every press of every registered shortcut is broadcast under. */
export const SHORTCUT_EVENT = 'global-shortcut://event';

export interface ShortcutEvent {
  /** The text the shortcut was registered with. */
  shortcut: string;
  /** The same for every text of one key combination. */
  id: number;
  state: 'Pressed' | 'Released';
}

export type ShortcutHandler = (event: ShortcutEvent) => void;

interface Registered {
  shortcut: string;
  id: number;
}

// This page's handlers by shortcut id, and the one listener that serves them.
const handlers = new Map<number, ShortcutHandler>();
let stopListening: Promise<UnlistenFn> | undefined;

function texts(shortcuts: string | string[]): string[] {
  return typeof shortcuts === 'string' ? [shortcuts] : shortcuts;
}

/**
 * Registers every shortcut or, when one of them cannot be registered (a bad text, taken
 * already, grabbed by another program), none; rejects with the native text then.
 */
export async function register(
  shortcuts: string | string[],
  handler: ShortcutHandler,
): Promise<void> {
  stopListening ??= listen<ShortcutEvent>(SHORTCUT_EVENT, (event) => {
    handlers.get(event.payload.id)?.(event.payload);
  });
  await stopListening;
  const done = await invoke<Registered[]>('plugin:global-shortcut|register', {
    shortcuts: texts(shortcuts),
  });
  for (const { id } of done) handlers.set(id, handler);
}

/** Unregisters the shortcuts; one that is not registered is passed over. */
export async function unregister(shortcuts: string | string[]): Promise<void> {
  const done = await invoke<Registered[]>('plugin:global-shortcut|unregister', {
    shortcuts: texts(shortcuts),
  });
  for (const { id } of done) handlers.delete(id);
  if (handlers.size === 0 && stopListening !== undefined) {
    const stop = stopListening;
    stopListening = undefined;
    (await stop)();
  }
}
