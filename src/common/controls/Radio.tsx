import { useId, type ChangeEvent } from 'react';

export interface RadioProps {
  label?: string;
  /** The value this button stands for. */
  value?: string;
  /** The group's chosen value; the button is on while it equals `value`. */
  group?: string;
  disabled?: boolean;
  /** Sets the group's value to this button's value when the button is chosen. */
  onGroupChange?: (value: string) => void;
  /** Called with the change event of the button's input when it is chosen. */
  onchange?: (event: ChangeEvent<HTMLInputElement>) => void;
}

/** One round choice button of a group. */
export function Radio({
  label,
  value = '',
  group = '',
  disabled = false,
  onGroupChange,
  onchange,
}: RadioProps) {
  const id = useId();
  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    onGroupChange?.(value);
    onchange?.(event);
  };
  return (
    <label className="ui-radio" htmlFor={id}>
      <input
        id={id}
        type="radio"
        className="sr-only"
        value={value}
        checked={group === value}
        disabled={disabled}
        onChange={onChange}
      />
      <span className="ui-radio-circle">
        <RadioRing />
      </span>
      {label !== undefined && <span className="ui-radio-label">{label}</span>}
    </label>
  );
}

/** The glassy ring that lies over the circle, on or off. */
function RadioRing() {
  const id = useId();
  const fill = `${id}-fill`;
  const shade = `${id}-shade`;
  return (
    <svg viewBox="0 0 18 18" aria-hidden="true">
      <defs>
        <linearGradient id={fill} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#fff" stopOpacity="0.14" />
          <stop offset="1" stopColor="#fff" stopOpacity="0.28" />
        </linearGradient>
        <filter id={shade} x="-20%" y="-20%" width="140%" height="140%">
          <feDropShadow dx="0" dy="0.5" stdDeviation="0.5" floodColor="#000" floodOpacity="0.25" />
        </filter>
      </defs>
      <circle cx="9" cy="9" r="8" fill={`url(#${fill})`} filter={`url(#${shade})`} />
      <circle
        cx="9"
        cy="9.5"
        r="7.5"
        fill="none"
        stroke="#fff"
        strokeOpacity="0.15"
        strokeWidth="0.5"
      />
    </svg>
  );
}
