// Deep links: addresses of the program's own scheme that the desktop opens the program with,
// at its start or while it runs (a later launch hands its address over and ends).
import { invoke } from './core';
import { listen } from './event';
import type { UnlistenFn } from './event';

/** The event that carries each new delivery: the list of its links. */
export const DEEP_LINK_EVENT = 'deep-link://new-url';

/**
 * The links of the latest delivery since the program started (the link it was started with
 * included), or null when none has come.
 */
export async function getCurrent(): Promise<string[] | null> {
  return invoke<string[] | null>('plugin:deep-link|get_current');
}

/** Calls `handler` with the links of every delivery from now on. */
export async function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<string[]>(DEEP_LINK_EVENT, (event) => handler(event.payload));
}
