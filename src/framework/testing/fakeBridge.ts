// A stand-in for the bridge the native side injects, for unit tests of pages and wrappers.
import { vi } from 'vitest';
import type { BodyBytes, FrameworkBridge, InvokeArgs } from '../core';

/**
 * Answers one call. `body` is what a call of the binary path sent, as a copy of its bytes; a
 * Uint8Array or ArrayBuffer answered to such a call arrives as an ArrayBuffer, as raw bytes do.
 */
export type CommandHandler = (args: InvokeArgs, body?: Uint8Array) => unknown;

export interface RecordedCall {
  cmd: string;
  args: InvokeArgs | undefined;
  /** Only for calls of the binary path. */
  body?: Uint8Array;
  binary?: true;
}

export interface FakeBridge {
  /** Answers `cmd` with `handler`; a handler that throws a string makes the call reject with it. */
  handle(cmd: string, handler: CommandHandler): void;
  /** Delivers an event to this page, as the native side does for every emit anywhere. */
  deliver(event: string, payload?: unknown): void;
  listenerCount(event: string): number;
  readonly calls: ReadonlyArray<RecordedCall>;
  readonly emitted: ReadonlyArray<{ event: string; payload: unknown }>;
}

/**
 * Puts a fresh fake on `window.__FW__` for the current test (vitest's unstubGlobals
 * removes it afterwards). Unknown commands reject with a text, as the native side does.
 */
export function installFakeBridge(label = 'main'): FakeBridge {
  const handlers = new Map<string, CommandHandler>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: RecordedCall[] = [];
  const emitted: { event: string; payload: unknown }[] = [];

  const deliver = (event: string, payload?: unknown): void => {
    // Copy first: a handler may unlisten while we iterate.
    for (const handler of [...(listeners.get(event) ?? [])]) handler(payload ?? null);
  };

  const native: FrameworkBridge = Object.freeze({
    label,
    invoke(cmd: string, args?: InvokeArgs): Promise<unknown> {
      calls.push({ cmd, args });
      const handler = handlers.get(cmd);
      if (handler === undefined) return Promise.reject(`command ${cmd} not found`);
      try {
        return Promise.resolve(handler(args ?? {}));
      } catch (failure) {
        return Promise.reject(failure);
      }
    },
    async invokeBinary(cmd: string, args?: InvokeArgs, body?: BodyBytes): Promise<unknown> {
      const bytes = body === undefined ? undefined : copyOf(body);
      calls.push({ cmd, args, ...(bytes === undefined ? {} : { body: bytes }), binary: true });
      const handler = handlers.get(cmd);
      if (handler === undefined) throw `command ${cmd} not found`;
      const answer = await handler(args ?? {}, bytes);
      return answer instanceof Uint8Array || answer instanceof ArrayBuffer
        ? copyOf(answer).buffer
        : answer;
    },
    listen(event: string, handler: (payload: unknown) => void): () => void {
      // Wrap so that registering one function twice gives two independent listeners.
      const entry = (payload: unknown): void => handler(payload);
      let set = listeners.get(event);
      if (set === undefined) listeners.set(event, (set = new Set()));
      set.add(entry);
      return () => {
        set.delete(entry);
      };
    },
    emit(event: string, payload?: unknown): Promise<void> {
      emitted.push({ event, payload });
      deliver(event, payload);
      return Promise.resolve();
    },
  });

  vi.stubGlobal('window', { __FW__: native });

  return {
    handle: (cmd, handler) => void handlers.set(cmd, handler),
    deliver,
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    calls,
    emitted,
  };
}

// The bytes as a fresh buffer of their own, as they are after crossing to the other side.
function copyOf(bytes: BodyBytes): Uint8Array {
  const view = ArrayBuffer.isView(bytes)
    ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
    : new Uint8Array(bytes);
  return view.slice();
}
