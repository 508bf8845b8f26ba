import type { ChangeEvent } from 'react';
import { cn } from '../cn';
import { ChevronsUpDown } from './glyphs';
import type { Item } from './item';

export type SelectValue = number | string | object;

export interface SelectProps<V extends SelectValue> {
  /** When given, a first option with the empty value that shows while the value is empty. */
  label?: string;
  items: readonly Item<V>[];
  value?: V | '';
  disabled?: boolean;
  class?: string;
  /** Called after the user picks an option, with that option's own value. */
  onchange?: (value: V | '') => void;
}

/** Form value of the label option; items use their index, so any value type survives. */
const LABEL_OPTION = '';

/** The option value that the native list must show for the bound value. */
export function optionValueOf<V>(items: readonly Item<V>[], value: V | '' | undefined): string {
  const index = items.findIndex((item) => Object.is(item.value, value));
  return index < 0 ? LABEL_OPTION : String(index);
}

/** The bound value for an option the user picked: the item's own value, or the empty text. */
export function valueOfOption<V>(items: readonly Item<V>[], optionValue: string): V | '' {
  if (optionValue === LABEL_OPTION) return '';
  const item = items[Number(optionValue)];
  return item === undefined ? '' : item.value;
}

/** A native drop-down list of items. */
export function Select<V extends SelectValue>({
  label,
  items,
  value,
  disabled = false,
  class: className,
  onchange,
}: SelectProps<V>) {
  const onChange = (event: ChangeEvent<HTMLSelectElement>) => {
    onchange?.(valueOfOption(items, event.currentTarget.value));
  };
  return (
    <div className="ui-select">
      <select
        className={cn(className)}
        value={optionValueOf(items, value)}
        disabled={disabled}
        onChange={onChange}
      >
        {label !== undefined && <option value={LABEL_OPTION}>{label}</option>}
        {items.map((item, index) => (
          <option key={index} value={String(index)} disabled={item.disabled}>
            {item.label}
          </option>
        ))}
      </select>
      <ChevronsUpDown className="ui-select-chevrons" />
    </div>
  );
}
