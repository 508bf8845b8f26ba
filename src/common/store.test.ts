import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram } from './testServices';

// The page's store is a module-level instance; each test gets a fresh one.
beforeEach(() => {
  vi.resetModules();
});
const freshStore = async () => (await import('./store')).store;

describe('store before it is loaded', () => {
  it('reads nothing and writes nothing, without asking the program', async () => {
    const { fw, data } = installFakeProgram({ name: 'Ann' });
    const store = await freshStore();

    await expect(store.get('name')).resolves.toBeUndefined();
    await store.set('name', 'Bob');
    store.reload();

    expect(fw.calls).toEqual([]);
    expect(data.get('name')).toBe('Ann');
  });

  it('does not mount services waiting for it until it is loaded', async () => {
    installFakeProgram();
    const store = await freshStore();
    let loaded = false;
    void store.whenLoaded().then(() => (loaded = true));

    await Promise.resolve();
    expect(loaded).toBe(false);
    await store.loadStore();
    await Promise.resolve();
    expect(loaded).toBe(true);
  });
});

describe('store once loaded', () => {
  it('opens data.bin with the plugin defaults', async () => {
    const { fw } = installFakeProgram();
    const store = await freshStore();
    await store.loadStore();
    expect(fw.calls).toEqual([{ cmd: 'plugin:store|load', args: { path: 'data.bin' } }]);
  });

  it.each([
    ['an absent key', {}, undefined],
    ['a stored null', { settings: null }, null],
    ['a stored record', { settings: { tempFolder: '' } }, { tempFolder: '' }],
  ])('tells %s apart', async (_case, initial, expected) => {
    installFakeProgram(initial);
    const store = await freshStore();
    await store.loadStore();
    await expect(store.get('settings')).resolves.toEqual(expected);
  });

  it('writes through to the shared map', async () => {
    const { data } = installFakeProgram();
    const store = await freshStore();
    await store.loadStore();
    await store.set('languages', [{ code: 'de', order: 1, tone: null }]);
    expect(data.get('languages')).toEqual([{ code: 'de', order: 1, tone: null }]);
  });

  it('reloads without waiting and swallows a refused reload', async () => {
    const { fw } = installFakeProgram();
    fw.handle('plugin:store|reload', () => {
      throw 'failed to read data.bin';
    });
    const store = await freshStore();
    await store.loadStore();
    expect(store.reload()).toBeUndefined();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(fw.calls.at(-1)?.cmd).toBe('plugin:store|reload');
  });

  it('fails the load when the plugin refuses', async () => {
    const { fw } = installFakeProgram();
    fw.handle('plugin:store|load', () => {
      throw 'not allowed';
    });
    const store = await freshStore();
    await expect(store.loadStore()).rejects.toBe('not allowed');
    await expect(store.get('name')).resolves.toBeUndefined();
  });
});
