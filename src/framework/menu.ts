// Menus as data, kept by the native side under resource ids. This desktop shows none of them:
// `popup` and the application and window menus reject with "not supported on this platform".
import { invoke } from './core';

export type ItemKind = 'Submenu' | 'MenuItem' | 'Check' | 'Predefined';
type Kind = 'Menu' | ItemKind;
type Handle = [number, Kind, string];

export interface ItemOptions {
  id?: string;
  text?: string;
  enabled?: boolean;
}
export interface CheckOptions extends ItemOptions {
  checked?: boolean;
}
export interface PredefinedOptions {
  id?: string;
  /** "Separator", "Copy", "Paste", ... */
  item: string;
  text?: string;
}
export interface SubmenuOptions extends ItemOptions {
  items?: MenuEntry[];
}
export interface MenuOptions {
  id?: string;
  items?: MenuEntry[];
}

/** An existing item, or the options of one to create with its menu. */
export type MenuEntry =
  | MenuItemBase
  | ({ kind: 'MenuItem' } & ItemOptions)
  | ({ kind: 'Check' } & CheckOptions)
  | ({ kind: 'Predefined' } & PredefinedOptions)
  | ({ kind: 'Submenu' } & SubmenuOptions);

// Existing items go by their resource id, new ones by their options (submenus' items too).
function entries(items: MenuEntry[]): unknown[] {
  return items.map((item) => {
    if (item instanceof MenuItemBase) return item.rid;
    return 'items' in item && Array.isArray(item.items)
      ? { ...item, items: entries(item.items) }
      : item;
  });
}

function wrap([rid, kind, id]: Handle): MenuItemBase {
  switch (kind) {
    case 'Submenu':
      return new Submenu(rid, id);
    case 'Check':
      return new CheckMenuItem(rid, id);
    case 'Predefined':
      return new PredefinedMenuItem(rid, id);
    default:
      return new MenuItem(rid, id);
  }
}

async function create(
  kind: Kind,
  options: ItemOptions | CheckOptions | PredefinedOptions | SubmenuOptions | MenuOptions,
): Promise<[number, string]> {
  const body =
    'items' in options && Array.isArray(options.items)
      ? { ...options, items: entries(options.items) }
      : options;
  return invoke<[number, string]>('plugin:menu|new', { kind, options: body });
}

export abstract class MenuItemBase {
  constructor(
    readonly rid: number,
    readonly id: string,
    readonly kind: Kind,
  ) {}
}

/** What menus and submenus share: their items. */
abstract class ItemHolder extends MenuItemBase {
  async append(items: MenuEntry | MenuEntry[]): Promise<void> {
    await invoke('plugin:menu|append', { rid: this.rid, items: entries([items].flat()) });
  }
  async prepend(items: MenuEntry | MenuEntry[]): Promise<void> {
    await invoke('plugin:menu|prepend', { rid: this.rid, items: entries([items].flat()) });
  }
  async insert(items: MenuEntry | MenuEntry[], position: number): Promise<void> {
    await invoke('plugin:menu|insert', {
      rid: this.rid,
      items: entries([items].flat()),
      position,
    });
  }
  async remove(item: MenuItemBase): Promise<MenuItemBase | null> {
    const handle = await invoke<Handle | null>('plugin:menu|remove', {
      rid: this.rid,
      item: item.rid,
    });
    return handle === null ? null : wrap(handle);
  }
  async removeAt(position: number): Promise<MenuItemBase | null> {
    const handle = await invoke<Handle | null>('plugin:menu|remove_at', {
      rid: this.rid,
      position,
    });
    return handle === null ? null : wrap(handle);
  }
  async items(): Promise<MenuItemBase[]> {
    return (await invoke<Handle[]>('plugin:menu|items', { rid: this.rid })).map(wrap);
  }
  /** The item with `id`, searched through submenus too. */
  async get(id: string): Promise<MenuItemBase | null> {
    const handle = await invoke<Handle | null>('plugin:menu|get', { rid: this.rid, id });
    return handle === null ? null : wrap(handle);
  }
}

export class Menu extends ItemHolder {
  constructor(rid: number, id: string) {
    super(rid, id, 'Menu');
  }
  static async new(options: MenuOptions = {}): Promise<Menu> {
    const [rid, id] = await create('Menu', options);
    return new Menu(rid, id);
  }
  /** Rejects on this desktop. */
  async popup(): Promise<void> {
    await invoke('plugin:menu|popup', { rid: this.rid });
  }
  /** Rejects on this desktop. */
  async setAsAppMenu(): Promise<void> {
    await invoke('plugin:menu|set_as_app_menu', { rid: this.rid });
  }
}

export class MenuItem extends MenuItemBase {
  constructor(rid: number, id: string, kind: Kind = 'MenuItem') {
    super(rid, id, kind);
  }
  static async new(options: ItemOptions = {}): Promise<MenuItem> {
    const [rid, id] = await create('MenuItem', options);
    return new MenuItem(rid, id);
  }
  async text(): Promise<string> {
    return invoke<string>('plugin:menu|text', { rid: this.rid });
  }
  async setText(text: string): Promise<void> {
    await invoke('plugin:menu|set_text', { rid: this.rid, text });
  }
  async isEnabled(): Promise<boolean> {
    return invoke<boolean>('plugin:menu|is_enabled', { rid: this.rid });
  }
  async setEnabled(enabled: boolean): Promise<void> {
    await invoke('plugin:menu|set_enabled', { rid: this.rid, enabled });
  }
}

export class CheckMenuItem extends MenuItem {
  constructor(rid: number, id: string) {
    super(rid, id, 'Check');
  }
  static override async new(options: CheckOptions = {}): Promise<CheckMenuItem> {
    const [rid, id] = await create('Check', options);
    return new CheckMenuItem(rid, id);
  }
  async isChecked(): Promise<boolean> {
    return invoke<boolean>('plugin:menu|is_checked', { rid: this.rid });
  }
  async setChecked(checked: boolean): Promise<void> {
    await invoke('plugin:menu|set_checked', { rid: this.rid, checked });
  }
}

export class PredefinedMenuItem extends MenuItemBase {
  constructor(rid: number, id: string) {
    super(rid, id, 'Predefined');
  }
  static async new(options: PredefinedOptions): Promise<PredefinedMenuItem> {
    const [rid, id] = await create('Predefined', options);
    return new PredefinedMenuItem(rid, id);
  }
  async text(): Promise<string> {
    return invoke<string>('plugin:menu|text', { rid: this.rid });
  }
}

export class Submenu extends ItemHolder {
  constructor(rid: number, id: string) {
    super(rid, id, 'Submenu');
  }
  static async new(options: SubmenuOptions = {}): Promise<Submenu> {
    const [rid, id] = await create('Submenu', options);
    return new Submenu(rid, id);
  }
  async text(): Promise<string> {
    return invoke<string>('plugin:menu|text', { rid: this.rid });
  }
  async setText(text: string): Promise<void> {
    await invoke('plugin:menu|set_text', { rid: this.rid, text });
  }
  async isEnabled(): Promise<boolean> {
    return invoke<boolean>('plugin:menu|is_enabled', { rid: this.rid });
  }
  async setEnabled(enabled: boolean): Promise<void> {
    await invoke('plugin:menu|set_enabled', { rid: this.rid, enabled });
  }
}
