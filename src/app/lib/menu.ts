// The side menus of the tool window's tabs.
import type { IconName } from '../../common/icons';

export interface MenuItem {
  readonly icon: IconName;
  readonly title: string;
  /** The choice's value: a tool id in the tool menus. */
  readonly value: string;
  /** Makes the item a button that runs this and leaves the chosen value alone. */
  readonly action?: () => void;
}

/** A plain list, or groups in order, each under its title. */
export type Menu = readonly MenuItem[] | ReadonlyMap<string, readonly MenuItem[]>;

export interface MenuGroup {
  readonly title?: string;
  readonly items: readonly MenuItem[];
}

export function menuGroups(menu: Menu): readonly MenuGroup[] {
  if (!(menu instanceof Map)) return [{ items: menu as readonly MenuItem[] }];
  return [...menu].map(([title, items]) => ({ title, items }));
}

/** An item lights up for its own value and for every value that extends it (a tool's presets). */
export function isHighlighted(value: string, item: MenuItem): boolean {
  return value.startsWith(item.value);
}
