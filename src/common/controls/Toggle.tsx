import type { ChangeEvent } from 'react';

export interface ToggleProps {
  value?: boolean;
  disabled?: boolean;
  /** Called after each flip with the new state; a returned promise is not awaited. */
  onchange?: (value: boolean) => void | Promise<void>;
}

/** The new state after a flip, or none when a disabled switch must keep its state. */
export function flipped(current: boolean, disabled: boolean): boolean | undefined {
  return disabled ? undefined : !current;
}

/** An on/off switch. */
export function Toggle({ value = false, disabled = false, onchange }: ToggleProps) {
  const onChange = (_event: ChangeEvent<HTMLInputElement>) => {
    const next = flipped(value, disabled);
    if (next === undefined) return;
    void onchange?.(next);
  };
  return (
    <label className="ui-toggle">
      <input
        type="checkbox"
        role="switch"
        className="sr-only"
        checked={value}
        disabled={disabled}
        onChange={onChange}
      />
      <span className="ui-toggle-track" />
    </label>
  );
}
