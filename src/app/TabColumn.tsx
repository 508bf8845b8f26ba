import { Icon } from '../common/icons';
import { cn } from '../common/cn';
import { SETTINGS_TAB, TOP_TABS, type AppTab, type TabCell } from './lib/tabs';

export interface TabColumnProps {
  /** The selected tab; it may name no tab at all. */
  selected: string;
  /** Whether the Text cell is shown. */
  withText: boolean;
  onSelect: (tab: AppTab) => void;
}

/** The tool window's left column of tabs, with the settings cell at its bottom. */
export function TabColumn({ selected, withText, onSelect }: TabColumnProps) {
  const cells = withText ? TOP_TABS : TOP_TABS.filter((cell) => cell.tab !== 'text');
  return (
    <div className="tab-column">
      {cells.map((cell) => (
        <TabButton key={cell.tab} cell={cell} selected={selected} onSelect={onSelect} />
      ))}
      <div className="tab-column-bottom">
        <TabButton cell={SETTINGS_TAB} selected={selected} onSelect={onSelect} />
      </div>
    </div>
  );
}

function TabButton({
  cell,
  selected,
  onSelect,
}: { cell: TabCell } & Omit<TabColumnProps, 'withText'>) {
  const isSelected = cell.tab === selected;
  return (
    <button
      type="button"
      className={cn('tab-cell', isSelected && 'tab-cell-selected')}
      aria-current={isSelected ? 'page' : undefined}
      aria-label={cell.label === undefined ? 'Settings' : undefined}
      data-tab-cell={cell.tab}
      data-tab={isSelected ? cell.tab : undefined}
      onClick={() => onSelect(cell.tab)}
    >
      <Icon name={cell.icon} size={20} />
      {cell.label === undefined ? null : <span className="tab-cell-label">{cell.label}</span>}
    </button>
  );
}
