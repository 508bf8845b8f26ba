import { Listbox, ListboxButton, ListboxOption, ListboxOptions } from '@headlessui/react';
import { cn } from '../cn';
import { CheckMark, ChevronsUpDown } from './glyphs';
import { findItem, type Item } from './item';

export interface CustomSelectProps {
  /** The trigger's accessible name, and its text while no item matches the value. */
  label?: string;
  items: readonly Item<string>[];
  value?: string;
  disabled?: boolean;
  class?: string;
  /** Called after the user picks an option, with its value. */
  onchange?: (value: string) => void;
}

/** What the trigger shows: the matching item's label, else the select's own label. */
export function triggerText(items: readonly Item<string>[], value: string, label?: string): string {
  return findItem(items, value)?.label ?? label ?? '';
}

/** A pop-up list with a check mark on the chosen option and optional descriptions. */
export function CustomSelect({
  label,
  items,
  value = '',
  disabled = false,
  class: className,
  onchange,
}: CustomSelectProps) {
  return (
    <Listbox value={value} onChange={(next: string) => onchange?.(next)} disabled={disabled}>
      <ListboxButton className={cn('ui-listbox-trigger', className)} aria-label={label}>
        <span className="truncate">{triggerText(items, value, label)}</span>
        <ChevronsUpDown />
      </ListboxButton>
      <ListboxOptions anchor="bottom start" transition className="ui-listbox-menu">
        <div className="ui-listbox-list">
          {items.map((item) => (
            <ListboxOption
              key={item.value}
              value={item.value}
              disabled={item.disabled === true}
              className="ui-listbox-option"
            >
              {({ selected }) => (
                <>
                  <span className="ui-listbox-check">{selected && <CheckMark />}</span>
                  <span>
                    {item.label}
                    {item.description !== undefined && (
                      <span className="ui-listbox-description">{item.description}</span>
                    )}
                  </span>
                </>
              )}
            </ListboxOption>
          ))}
        </div>
      </ListboxOptions>
    </Listbox>
  );
}
