import { Tooltip } from '../../../common/controls';
import { PreferenceRow } from '../../kit/Preferences';

/** A masked password field with a small info mark that explains it on hover. */
export function PasswordRow({
  label,
  hint,
  value,
  name,
  onchange,
}: {
  label: string;
  hint: string;
  value: string;
  /** Names the field for tests and password managers. */
  name: string;
  onchange: (value: string) => void;
}) {
  return (
    <PreferenceRow label={label}>
      <div className="flex items-center gap-2">
        <input
          type="password"
          className="w-[130px] rounded-md border border-white/10 bg-white/5 px-2 py-1 text-xs outline-none focus-within:border-primary"
          value={value}
          name={name}
          autoComplete="new-password"
          spellCheck={false}
          onChange={(event) => onchange(event.currentTarget.value)}
          data-password={name}
        />
        <Tooltip content={hint} placement="left" class="max-w-[220px]">
          <span
            className="flex-center size-4 shrink-0 cursor-help rounded-full border border-white/40 text-[10px] leading-none text-white/60"
            aria-label={hint}
          >
            i
          </span>
        </Tooltip>
      </div>
    </PreferenceRow>
  );
}
