// The page's handle on the shared store file `data.bin`. Nothing is read or written before the
// page has loaded it; from then on every window and the native side see one shared map.
import { Store } from '../framework';

export const STORE_FILE = 'data.bin';

/** The keys of the store file and the values under them. */
export interface StoreKeys {
  name: string;
  uid: string;
  session_id: string;
  settings: unknown;
  hotkey: unknown;
  languages: unknown;
}

export class StoreManager {
  private static instance: StoreManager | undefined;
  private handle: Store | undefined;
  private readonly loaded: Promise<void>;
  private markLoaded: () => void = () => undefined;

  private constructor() {
    this.loaded = new Promise<void>((resolve) => {
      this.markLoaded = resolve;
    });
  }

  /** The page's one instance. */
  static getInstance(): StoreManager {
    StoreManager.instance ??= new StoreManager();
    return StoreManager.instance;
  }

  /** Opens the store file with the plugin's defaults; fails when the plugin refuses. */
  async loadStore(): Promise<void> {
    this.handle = await Store.load(STORE_FILE);
    this.markLoaded();
  }

  /** Settles once `loadStore` has finished; services that need stored identities wait here. */
  whenLoaded(): Promise<void> {
    return this.loaded;
  }

  get isLoaded(): boolean {
    return this.handle !== undefined;
  }

  /**
   * A copy of the value under `key`: undefined when absent, null when null is stored, and
   * undefined without asking anyone while the store is not loaded.
   */
  async get<K extends keyof StoreKeys>(key: K): Promise<StoreKeys[K] | undefined>;
  async get<T = unknown>(key: string): Promise<T | undefined>;
  async get(key: string): Promise<unknown> {
    if (this.handle === undefined) return undefined;
    return this.handle.get(key);
  }

  /** Replaces the value of `key`; does nothing while the store is not loaded. */
  async set(key: string, value: unknown): Promise<void> {
    if (this.handle === undefined) return;
    await this.handle.set(key, value);
  }

  /**
   * Merges the file's members into the shared map. Not awaited by anyone: a failure (missing or
   * unreadable file) leaves the map as it was.
   */
  reload(): void {
    if (this.handle === undefined) return;
    this.handle.reload().catch(() => undefined);
  }
}

export const store = StoreManager.getInstance();
