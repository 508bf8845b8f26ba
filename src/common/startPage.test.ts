import { describe, expect, it, vi } from 'vitest';
import { ensureHasOwn, startPage } from './startPage';
import type { StoreManager } from './store';

function fakeStore(load: () => Promise<void>): StoreManager {
  return { loadStore: load } as unknown as StoreManager;
}

describe('startPage', () => {
  it('loads the store, runs the page step, then mounts', async () => {
    const order: string[] = [];
    await startPage({
      source: fakeStore(async () => void order.push('load')),
      before: async () => void order.push('before'),
      mount: () => void order.push('mount'),
    });
    expect(order).toEqual(['load', 'before', 'mount']);
  });

  it('does not mount when the store cannot be opened', async () => {
    const mount = vi.fn();
    await expect(
      startPage({ source: fakeStore(() => Promise.reject('not allowed')), mount }),
    ).rejects.toBe('not allowed');
    expect(mount).not.toHaveBeenCalled();
  });

  it('installs the own-property test where the engine lacks it', () => {
    const original = Object.getOwnPropertyDescriptor(Object, 'hasOwn');
    try {
      Reflect.deleteProperty(Object, 'hasOwn');
      ensureHasOwn();
      const hasOwn = (Object as unknown as { hasOwn: (o: object, k: string) => boolean }).hasOwn;
      expect([hasOwn({ a: 1 }, 'a'), hasOwn(Object.create({ a: 1 }) as object, 'a')]).toEqual([
        true,
        false,
      ]);
    } finally {
      if (original !== undefined) Object.defineProperty(Object, 'hasOwn', original);
    }
  });
});
