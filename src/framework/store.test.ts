import { describe, expect, it } from 'vitest';
import { load, Store } from './store';
import { installFakeBridge } from './testing/fakeBridge';

describe('store', () => {
  it('loads by path, sending options only when given', async () => {
    const fw = installFakeBridge('tray');
    fw.handle('plugin:store|load', () => 7);

    const plain = await load('data.bin');
    const manual = await Store.load('other.bin', { autoSave: false, defaults: { a: 1 } });

    expect([plain.rid, manual.rid]).toEqual([7, 7]);
    expect(fw.calls.map((c) => c.args)).toEqual([
      { path: 'data.bin' },
      { path: 'other.bin', options: { autoSave: false, defaults: { a: 1 } } },
    ]);
  });

  it.each([
    ['an absent key', [null, false], undefined],
    ['a stored null', [null, true], null],
    ['a stored false', [false, true], false],
    ['a stored record', [{ tempFolder: '' }, true], { tempFolder: '' }],
  ])('get tells %s apart', async (_case, answer, expected) => {
    const fw = installFakeBridge();
    fw.handle('plugin:store|load', () => 3);
    fw.handle('plugin:store|get', () => answer);
    const store = await load('data.bin');

    await expect(store.get('settings')).resolves.toEqual(expected);
    expect(fw.calls.at(-1)).toEqual({ cmd: 'plugin:store|get', args: { rid: 3, key: 'settings' } });
  });

  it('sends each operation as its command with the resource id', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:store|load', () => 5);
    const store = await load('data.bin');
    const cases: [(s: Store) => Promise<unknown>, string, Record<string, unknown>, unknown][] = [
      [(s) => s.set('name', 'Ann'), 'set', { rid: 5, key: 'name', value: 'Ann' }, undefined],
      [(s) => s.has('name'), 'has', { rid: 5, key: 'name' }, true],
      [(s) => s.delete('name'), 'delete', { rid: 5, key: 'name' }, false],
      [(s) => s.clear(), 'clear', { rid: 5 }, undefined],
      [(s) => s.reset(), 'reset', { rid: 5 }, undefined],
      [(s) => s.keys(), 'keys', { rid: 5 }, ['a']],
      [(s) => s.values(), 'values', { rid: 5 }, [1]],
      [(s) => s.entries(), 'entries', { rid: 5 }, [['a', 1]]],
      [(s) => s.length(), 'length', { rid: 5 }, 1],
      [(s) => s.reload(), 'reload', { rid: 5 }, undefined],
      [(s) => s.save(), 'save', { rid: 5 }, undefined],
    ];
    for (const [operation, command, args, answer] of cases) {
      fw.handle(`plugin:store|${command}`, () => answer ?? null);
      await expect(operation(store), command).resolves.toEqual(answer);
      expect(fw.calls.at(-1), command).toEqual({ cmd: `plugin:store|${command}`, args });
    }
  });

  it('finds a store only when the program has opened it', async () => {
    const fw = installFakeBridge();
    let opened = false;
    fw.handle('plugin:store|get_store', () => (opened ? 9 : null));

    await expect(Store.find('data.bin')).resolves.toBeNull();
    opened = true;
    await expect(Store.find('data.bin')).resolves.toMatchObject({ rid: 9 });
  });

  it('passes the native failure text through unchanged', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:store|load', () => {
      throw 'store path must be a file path below the application data folder: /etc/passwd';
    });
    await expect(load('/etc/passwd')).rejects.toBe(
      'store path must be a file path below the application data folder: /etc/passwd',
    );
  });
});
