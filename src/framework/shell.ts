// Starting the programs a window's grants name, and opening web, mail and phone addresses.
// A program is named, never a path: the native side looks the name up among the window's
// named commands and passes every argument as exactly one argument of the program.
import { invoke } from './core';
import { listen } from './event';

/** Options of a run. Children always get the program's own environment. */
export interface SpawnOptions {
  /** Absolute path of an existing folder to run in; the program's own folder otherwise. */
  cwd?: string;
  /** Output is decoded as UTF-8; no other encoding is offered. */
  encoding?: 'utf-8';
  /**
   * The page's name for this run, so `cancelRun` (commands.ts) can stop it while it waits for
   * its turn or runs. Every run ends anyway when its window closes.
   */
  runId?: string;
}

/**
 * Why the program ended the run rather than the child itself: it ran past its time limit, or
 * its run was cancelled (by its id, its window closing, or the program's exit).
 */
export type RunStop = 'time-limit' | 'cancelled';

/**
 * How a child ended: its exit code, or the signal that ended it (then `code` is null), and
 * `stopped` when the program ended it.
 */
export interface TerminatedPayload {
  code: number | null;
  signal: number | null;
  stopped: RunStop | null;
}

/** The result of `execute`: a non-zero code is a result, not a failure. */
export interface ChildProcess extends TerminatedPayload {
  stdout: string;
  stderr: string;
}

type Listener<T> = (value: T) => void;

/** A small typed event emitter: listeners run in the order they were added. */
export class EventEmitter<E extends Record<string, unknown>> {
  private readonly listeners = new Map<keyof E, Set<{ fn: Listener<never>; once: boolean }>>();

  on<K extends keyof E>(event: K, listener: Listener<E[K]>): this {
    return this.add(event, listener, false);
  }

  once<K extends keyof E>(event: K, listener: Listener<E[K]>): this {
    return this.add(event, listener, true);
  }

  off<K extends keyof E>(event: K, listener: Listener<E[K]>): this {
    const set = this.listeners.get(event);
    for (const entry of set ?? []) {
      if (entry.fn === listener) set?.delete(entry);
    }
    return this;
  }

  removeAllListeners(event?: keyof E): this {
    if (event === undefined) this.listeners.clear();
    else this.listeners.delete(event);
    return this;
  }

  listenerCount(event: keyof E): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  /** Calls every listener of `event`; true when there was one. */
  emit<K extends keyof E>(event: K, value: E[K]): boolean {
    const set = this.listeners.get(event);
    if (set === undefined || set.size === 0) return false;
    // Copy first: a listener may add or remove listeners while it runs.
    for (const entry of [...set]) {
      if (entry.once) set.delete(entry);
      (entry.fn as Listener<E[K]>)(value);
    }
    return true;
  }

  private add<K extends keyof E>(event: K, listener: Listener<E[K]>, once: boolean): this {
    let set = this.listeners.get(event);
    if (set === undefined) this.listeners.set(event, (set = new Set()));
    set.add({ fn: listener as Listener<never>, once });
    return this;
  }
}

/** A running child started by `Command.spawn`. */
export class Child {
  constructor(readonly pid: number) {}

  /** Writes to the child's standard input; resolves once every byte is written. */
  async write(data: string | Uint8Array | readonly number[]): Promise<void> {
    const buffer = typeof data === 'string' ? data : Array.from(data);
    await invoke('plugin:shell|stdin_write', { pid: this.pid, buffer });
  }

  /** Ends the child with SIGKILL; its close event then reports signal 9. */
  async kill(): Promise<void> {
    await invoke('plugin:shell|kill', { cmd: 'killChild', pid: this.pid });
  }
}

interface ChildEvent {
  channel: string;
  kind: 'stdout' | 'stderr' | 'error' | 'terminated';
  data: unknown;
}

/** Native name of the event a spawned child reports on. */
export const childEventName = (channel: string): string => `shell://child/${channel}`;

/**
 * A named command with its arguments. Attach listeners first, then `spawn`; or `execute`
 * and wait for the result.
 *
 * Events: `close` ({code, signal}, once, after all output), `error` (a text: output that was
 * no UTF-8). `stdout` and `stderr` emit `data` with one piece of output each: a line with its
 * line feed, or up to a carriage return (progress lines), or the rest at the end.
 */
export class Command extends EventEmitter<{ close: TerminatedPayload; error: string }> {
  readonly stdout = new EventEmitter<{ data: string }>();
  readonly stderr = new EventEmitter<{ data: string }>();
  private readonly args: string[];

  private constructor(
    readonly program: string,
    args: string | readonly string[] = [],
    readonly options: SpawnOptions = {},
  ) {
    super();
    this.args = typeof args === 'string' ? [args] : [...args];
  }

  static create(
    program: string,
    args?: string | readonly string[],
    options?: SpawnOptions,
  ): Command {
    return new Command(program, args, options);
  }

  /** Runs the program to its end. Rejects only when it cannot run (refused, not startable). */
  execute(): Promise<ChildProcess> {
    return invoke<ChildProcess>('plugin:shell|execute', {
      program: this.program,
      args: this.args,
      options: this.options,
    });
  }

  /** Starts the program and resolves with its handle once it runs. */
  async spawn(): Promise<Child> {
    const channel = globalThis.crypto.randomUUID();
    // Listening before the start: a short-lived child may report before its id comes back.
    const unlisten = await listen<ChildEvent>(childEventName(channel), ({ payload }) => {
      switch (payload.kind) {
        case 'stdout':
          this.stdout.emit('data', String(payload.data));
          break;
        case 'stderr':
          this.stderr.emit('data', String(payload.data));
          break;
        case 'error':
          this.emit('error', String(payload.data));
          break;
        case 'terminated':
          unlisten();
          this.emit('close', payload.data as TerminatedPayload);
          break;
      }
    });
    try {
      const pid = await invoke<number>('plugin:shell|spawn', {
        program: this.program,
        args: this.args,
        options: this.options,
        onEvent: channel,
      });
      return new Child(pid);
    } catch (failure) {
      unlisten();
      throw failure;
    }
  }
}

/** Hands a mailto:, tel:, http or https address to the desktop's default handler. */
export async function open(address: string): Promise<void> {
  await invoke('plugin:shell|open', { path: address });
}
