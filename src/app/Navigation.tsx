import { Icon } from '../common/icons';
import { cn } from '../common/cn';
import { isHighlighted, menuGroups, type Menu, type MenuItem } from './lib/menu';

export interface NavigationProps {
  /** The chosen value; an item lights up when this begins with the item's value. */
  value: string;
  menu: Menu;
  /** Called with an item's value when the user chooses it. */
  onChange: (value: string) => void;
}

/** A tab's side menu: its items, or its groups under their titles. */
export function Navigation({ value, menu, onChange }: NavigationProps) {
  return (
    <nav className="navigation">
      {menuGroups(menu).map((group, index) => (
        <div key={group.title ?? index} className="flex flex-col gap-0.5">
          {group.title === undefined ? null : (
            <div className="navigation-group-title">{group.title}</div>
          )}
          {group.items.map((item) => (
            <NavigationItem key={item.value} item={item} value={value} onChange={onChange} />
          ))}
        </div>
      ))}
    </nav>
  );
}

function NavigationItem({
  item,
  value,
  onChange,
}: { item: MenuItem } & Omit<NavigationProps, 'menu'>) {
  const active = isHighlighted(value, item);
  return (
    <button
      type="button"
      className={cn('navigation-item', active && 'navigation-item-active')}
      aria-current={active ? 'true' : undefined}
      data-value={item.value}
      onClick={() => (item.action === undefined ? onChange(item.value) : item.action())}
    >
      <Icon name={item.icon} size={16} class="shrink-0" />
      <span className="truncate">{item.title}</span>
    </button>
  );
}
