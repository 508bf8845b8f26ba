import { ChevronLeft, ChevronRight } from './glyphs';
import { decreased, increased, keyPasses, valueOnLeave } from './numberInput';

export interface NumberInputProps {
  value: number;
  min?: number;
  max?: number;
  width?: number;
  disabled?: boolean;
  onchange: (value: number) => void;
}

/** A field for a whole number between a decrease and an increase button. */
export function NumberInput({
  value,
  min = 1,
  max,
  width = 150,
  disabled = false,
  onchange,
}: NumberInputProps) {
  const step = 'flex-center size-6 shrink-0 rounded-md hover:bg-white/10 disabled:opacity-30';
  return (
    <div className="flex items-center gap-1" style={{ width }}>
      <button
        type="button"
        className={step}
        aria-label="Decrease"
        disabled={disabled || value <= min}
        onClick={() => onchange(decreased(value, min))}
      >
        <ChevronLeft width={14} height={14} />
      </button>
      <input
        type="text"
        inputMode="numeric"
        className="min-w-0 flex-1 rounded-md border border-white/10 bg-white/5 px-1 py-0.5 text-center text-xs outline-none"
        value={String(value)}
        disabled={disabled}
        onKeyDown={(event) => {
          const field = event.currentTarget;
          const selected = field.selectionStart !== field.selectionEnd;
          if (!keyPasses(event.key, value, selected, max)) event.preventDefault();
          else if (event.key === 'ArrowUp' && (max === undefined || value < max)) {
            event.preventDefault();
            onchange(increased(value, max));
          } else if (event.key === 'ArrowDown' && value > min) {
            event.preventDefault();
            onchange(decreased(value, min));
          }
        }}
        onChange={(event) => {
          const text = event.currentTarget.value.replace(/\D/g, '');
          onchange(text === '' ? 0 : Number(text));
        }}
        onBlur={(event) => {
          if (!disabled) onchange(valueOnLeave(event.currentTarget.value, min));
        }}
        data-number=""
      />
      <button
        type="button"
        className={step}
        aria-label="Increase"
        disabled={disabled || (max !== undefined && value >= max)}
        onClick={() => onchange(increased(value, max))}
      >
        <ChevronRight width={14} height={14} />
      </button>
    </div>
  );
}
