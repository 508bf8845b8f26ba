import { describe, expect, it } from 'vitest';
import { CheckMenuItem, Menu, MenuItem, Submenu } from './menu';
import { installFakeBridge } from './testing/fakeBridge';

describe('menus', () => {
  it('sends existing items by resource id and new ones by their options, nested too', async () => {
    const fw = installFakeBridge('tray');
    let next = 1;
    fw.handle('plugin:menu|new', (args) => {
      const options = args['options'] as { id?: string };
      return [next++, options.id ?? 'generated'];
    });
    fw.handle('plugin:menu|append', () => null);

    const open = await MenuItem.new({ id: 'open', text: 'Open' });
    const menu = await Menu.new({
      items: [open, { kind: 'Submenu', text: 'More', items: [open, { kind: 'MenuItem' }] }],
    });
    await menu.append([open, { kind: 'Check', checked: true }]);

    expect(fw.calls.map((c) => c.args)).toEqual([
      { kind: 'MenuItem', options: { id: 'open', text: 'Open' } },
      {
        kind: 'Menu',
        options: {
          items: [1, { kind: 'Submenu', text: 'More', items: [1, { kind: 'MenuItem' }] }],
        },
      },
      { rid: 2, items: [1, { kind: 'Check', checked: true }] },
    ]);
  });

  it('wraps the handles the native side answers in the class of their kind', async () => {
    const fw = installFakeBridge('tray');
    fw.handle('plugin:menu|new', () => [5, 'm']);
    fw.handle('plugin:menu|items', () => [
      [6, 'Submenu', 'file'],
      [7, 'Check', 'wrap'],
      [8, 'MenuItem', 'quit'],
    ]);
    fw.handle('plugin:menu|get', () => null);
    const items = await (await Menu.new()).items();
    expect(items.map((i) => [i.constructor, i.rid, i.id])).toEqual([
      [Submenu, 6, 'file'],
      [CheckMenuItem, 7, 'wrap'],
      [MenuItem, 8, 'quit'],
    ]);
    await expect((await Menu.new()).get('nothing')).resolves.toBeNull();
  });
});
