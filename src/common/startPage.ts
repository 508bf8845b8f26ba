// The start-up every page runs: load the store, run the page's own step, then mount.
import { store, type StoreManager } from './store';

/** Gives old web views the own-property test that newer code relies on. */
export function ensureHasOwn(): void {
  const objectCtor = Object as { hasOwn?: (target: object, key: PropertyKey) => boolean };
  if (typeof objectCtor.hasOwn !== 'function') {
    Object.defineProperty(Object, 'hasOwn', {
      value: (target: object, key: PropertyKey): boolean =>
        Object.prototype.hasOwnProperty.call(target, key),
      configurable: true,
      writable: true,
    });
  }
}

export interface PageStart {
  /** The page's own step before mounting (the tray controller's start), awaited. */
  readonly before?: () => Promise<void>;
  /** Renders the page's root component. */
  readonly mount: () => void;
  readonly source?: StoreManager;
}

/**
 * Loads the store, runs the page's own step and mounts. Catches nothing: a page whose store
 * cannot be opened does not mount.
 */
export async function startPage({ before, mount, source = store }: PageStart): Promise<void> {
  await source.loadStore();
  if (before !== undefined) await before();
  mount();
}
