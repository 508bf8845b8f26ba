import { Fragment, useEffect, useState, type KeyboardEvent } from 'react';
import { joinTime, keyAllowed, splitTime, stepField, typeField, type Fields } from './timeInput';

export interface TimeInputProps {
  /** Hours, minutes and seconds joined by ":". */
  value?: string;
  /** The latest time the fields take. */
  max?: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  /** Names the fields for assistive tools and tests ("start"). */
  name: string;
}

const PARTS = ['hours', 'minutes', 'seconds'] as const;

/** Hours, minutes and seconds in three two-digit fields, held below `max`. */
export function TimeInput({ value = '00:00:00', max, onChange, disabled, name }: TimeInputProps) {
  const [fields, setFields] = useState<Fields>(() => splitTime(value));
  useEffect(() => setFields(splitTime(value)), [value]);

  const change = (next: Fields) => {
    setFields(next);
    const time = joinTime(next);
    if (time !== undefined && time !== value) onChange(time);
  };
  const onKeyDown = (index: number) => (event: KeyboardEvent<HTMLInputElement>) => {
    if (!keyAllowed(event.key)) {
      event.preventDefault();
      return;
    }
    if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
      event.preventDefault();
      change(stepField(fields, index, event.key === 'ArrowUp' ? 1 : -1, max));
    }
  };

  return (
    <div
      className="flex items-center rounded-md border border-white/10 bg-white/5 px-2 py-1 text-sm focus-within:border-primary"
      data-time={name}
    >
      {PARTS.map((part, index) => (
        <Fragment key={part}>
          {index > 0 ? <span className="text-white/50">:</span> : null}
          <input
            type="text"
            inputMode="numeric"
            className="w-[2.5ch] bg-transparent text-center outline-none disabled:opacity-50"
            placeholder="00"
            aria-label={`${name} ${part}`}
            value={fields[index]}
            disabled={disabled}
            onKeyDown={onKeyDown(index)}
            onChange={(event) =>
              change(typeField(fields, index, event.currentTarget.value.replace(/\D/g, ''), max))
            }
            data-part={part}
          />
        </Fragment>
      ))}
    </div>
  );
}
