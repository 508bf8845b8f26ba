import { useState } from 'react';
import { CheckMark } from '../../../common/controls/glyphs';
import { ICON_SIZES, sizeSelectLabel, toggledSize } from './svgConvert';

/** The icon sizes of an ICO file: several may be chosen, kept in the order of choosing. */
export function SizeSelect({
  value,
  onchange,
}: {
  value: readonly number[];
  onchange: (sizes: number[]) => void;
}) {
  const [open, setOpen] = useState(false);
  return (
    <div className="relative">
      <button
        type="button"
        className="flex items-center gap-2 rounded-md px-2 py-1 text-xs text-white/80 hover:bg-white/10"
        aria-expanded={open}
        onClick={() => setOpen((now) => !now)}
        data-size-select=""
      >
        {sizeSelectLabel(value)}
      </button>
      {open ? (
        <ul className="ui-listbox-list absolute right-0 z-10 mt-1 max-h-56 w-36 overflow-y-auto">
          {ICON_SIZES.map((size) => (
            <li key={size}>
              <button
                type="button"
                className="ui-listbox-option flex w-full items-center gap-2"
                onClick={() => onchange(toggledSize(value, size))}
              >
                <span className="w-4">
                  {value.includes(size) ? <CheckMark width={14} height={14} /> : null}
                </span>
                {size}x{size}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}
