/**
 * The bridge object the native side injects at document start (top frame only) and
 * freezes. Everything in src/framework goes through it; pages import the typed modules
 * and never touch the global themselves.
 */
export interface FrameworkBridge {
  /** Runs a native command; rejects with a plain text message, never an Error object. */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /**
   * Runs a native command over the binary path: `body` reaches the command as raw bytes, and an
   * answer of raw bytes arrives as an ArrayBuffer. Rejects like `invoke`.
   */
  invokeBinary(cmd: string, args?: Record<string, unknown>, body?: BodyBytes): Promise<unknown>;
  /**
   * Registers a page-local listener. Every event reaches every window; the bridge
   * dispatches by name. Returns the function that removes the listener.
   */
  listen(event: string, handler: (payload: unknown) => void): () => void;
  /** Broadcasts to every window and every native listener. */
  emit(event: string, payload?: unknown): Promise<void>;
  /** Label of the window this page runs in. */
  readonly label: string;
}

declare global {
  interface Window {
    readonly __FW__?: FrameworkBridge;
  }
}

/** Arguments of a native command: one JSON object, keyed by argument name. */
export type InvokeArgs = Record<string, unknown>;

/** Bytes a page sends raw with a command. */
export type BodyBytes = ArrayBuffer | ArrayBufferView;

/**
 * The injected bridge. Looked up on every use rather than at import time, so a module
 * imported before the page is ready (or in a test) still finds it.
 */
export function bridge(): FrameworkBridge {
  const fw = typeof window === 'undefined' ? undefined : window.__FW__;
  if (fw === undefined) {
    throw new Error(
      'framework bridge not available: window.__FW__ is missing (is this page running inside the program?)',
    );
  }
  return fw;
}

/**
 * Calls the native command `cmd`. Resolves with its JSON result; a failing command
 * rejects with the native side's text unchanged, so callers can show or log it as is.
 * A missing bridge rejects with an Error, which keeps it apart from command failures.
 */
export async function invoke<T = unknown>(cmd: string, args?: InvokeArgs): Promise<T> {
  // Native commands always read one arguments object; send an empty one rather than none.
  return (await bridge().invoke(cmd, args ?? {})) as T;
}

/**
 * Calls the native command `cmd` with its bytes kept raw: for whole files, which must never
 * travel as JSON. `body` is sent as it is; a command that answers bytes resolves with them as an
 * ArrayBuffer, any other answer and every rejection are those of `invoke`.
 */
export async function invokeBinary<T = unknown>(
  cmd: string,
  args?: InvokeArgs,
  body?: BodyBytes,
): Promise<T> {
  return (await bridge().invokeBinary(cmd, args ?? {}, body)) as T;
}
