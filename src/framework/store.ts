// The key-value store of the native side. Every window that loads a file, and the native code,
// share one store of it held in the main program; a page reaches it through a resource id that
// is valid for its own window only.
import { invoke } from './core';

export interface StoreOptions {
  /**
   * When the file is written after a change: `true` (the default) 100 ms after the last change,
   * a number for another quiet time in milliseconds, `false` only on `save()`. Only the first
   * opener of a file in the program decides; later openers get its store as it is.
   */
  autoSave?: boolean | number;
  /** Values for keys the file does not hold when it is first opened; `reset()` returns to them. */
  defaults?: Record<string, unknown>;
}

/** One opened store. Every read answers a copy: changing it changes nothing stored. */
export class Store {
  private constructor(
    /** The window's resource id of the store. */
    readonly rid: number,
  ) {}

  /**
   * Opens the store of `path`, relative to the application-data folder (such as "data.bin"),
   * reading the file on the first opening in the program. A missing or unreadable file gives an
   * empty store.
   */
  static async load(path: string, options?: StoreOptions): Promise<Store> {
    const args: Record<string, unknown> = { path };
    if (options !== undefined) args['options'] = options;
    return new Store(await invoke<number>('plugin:store|load', args));
  }

  /** The store of `path` when something in the program has opened it already, else null. */
  static async find(path: string): Promise<Store | null> {
    const rid = await invoke<number | null>('plugin:store|get_store', { path });
    return rid === null ? null : new Store(rid);
  }

  /** The value under `key`: `undefined` when the key is absent, `null` when null is stored. */
  async get<T = unknown>(key: string): Promise<T | undefined> {
    const [value, exists] = await invoke<[T, boolean]>('plugin:store|get', {
      rid: this.rid,
      key,
    });
    return exists ? value : undefined;
  }

  /** Replaces the whole value of `key` (created when absent). */
  async set(key: string, value: unknown): Promise<void> {
    await invoke('plugin:store|set', { rid: this.rid, key, value });
  }

  async has(key: string): Promise<boolean> {
    return invoke<boolean>('plugin:store|has', { rid: this.rid, key });
  }

  /** Removes `key`; true when it was there. */
  async delete(key: string): Promise<boolean> {
    return invoke<boolean>('plugin:store|delete', { rid: this.rid, key });
  }

  /** Removes every key. */
  async clear(): Promise<void> {
    await invoke('plugin:store|clear', { rid: this.rid });
  }

  /** Returns to the defaults the store was first opened with (empty without any). */
  async reset(): Promise<void> {
    await invoke('plugin:store|reset', { rid: this.rid });
  }

  async keys(): Promise<string[]> {
    return invoke<string[]>('plugin:store|keys', { rid: this.rid });
  }

  async values<T = unknown>(): Promise<T[]> {
    return invoke<T[]>('plugin:store|values', { rid: this.rid });
  }

  async entries<T = unknown>(): Promise<[key: string, value: T][]> {
    return invoke<[string, T][]>('plugin:store|entries', { rid: this.rid });
  }

  async length(): Promise<number> {
    return invoke<number>('plugin:store|length', { rid: this.rid });
  }

  /**
   * Reads the file again: each of its keys replaces the stored value, keys the file lacks keep
   * theirs. Rejects, leaving the store as it was, when the file is missing or unreadable.
   */
  async reload(): Promise<void> {
    await invoke('plugin:store|reload', { rid: this.rid });
  }

  /** Writes the whole store to its file now. */
  async save(): Promise<void> {
    await invoke('plugin:store|save', { rid: this.rid });
  }
}

/** Same as `Store.load`. */
export const load = (path: string, options?: StoreOptions): Promise<Store> =>
  Store.load(path, options);
