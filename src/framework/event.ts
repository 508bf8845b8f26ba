import { bridge, invoke } from './core';

/** One delivered event: its name and its JSON payload. */
export interface FwEvent<T> {
  readonly event: string;
  readonly payload: T;
}

export type EventCallback<T> = (event: FwEvent<T>) => void;

/** Removes a listener; calling it again does nothing. */
export type UnlistenFn = () => void;

/**
 * Listens to the event `name` from any window or the native side until the returned
 * function is called. The payload is whatever JSON the emitter sent; `T` is the
 * caller's claim about its shape, not a check.
 */
export async function listen<T = unknown>(
  name: string,
  handler: EventCallback<T>,
): Promise<UnlistenFn> {
  let active = true;
  const remove = bridge().listen(name, (payload) => {
    // The bridge may still hold a delivery queued before the listener was removed.
    if (active) handler({ event: name, payload: payload as T });
  });
  return () => {
    if (!active) return;
    active = false;
    remove();
  };
}

/** Like `listen`, but for the first delivery only; the listener removes itself. */
export async function once<T = unknown>(
  name: string,
  handler: EventCallback<T>,
): Promise<UnlistenFn> {
  const unlisten: UnlistenFn = await listen<T>(name, (event) => {
    // Removing first also stops any delivery already queued behind this one.
    unlisten();
    handler(event);
  });
  return unlisten;
}

/** Broadcasts `name` with `payload` to every window and every native listener. */
export async function emit(name: string, payload?: unknown): Promise<void> {
  await bridge().emit(name, payload);
}

/**
 * Delivers `name` with `payload` to the pages of the window labelled `target` only; no other
 * window and no native listener hears it. A target that is not open hears nothing.
 */
export async function emitTo(target: string, name: string, payload?: unknown): Promise<void> {
  await invoke('plugin:event|emit_to', { target, event: name, payload: payload ?? null });
}
