import type { ReactNode } from 'react';
import { cn } from '../../../common/cn';
import { Cross } from '../../kit/glyphs';
import { ProgressBar } from '../../kit/ProgressBar';
import { passes } from './addresses';

export interface AddressFieldProps {
  /** The site's mark at the start of the field. */
  mark: ReactNode;
  value: string;
  pattern: RegExp;
  placeholder: string;
  processing: boolean;
  progress: number;
  oninput: (value: string) => void;
  onclear: () => void;
}

/**
 * The address row of a download tool: red while the text is no address the tool takes, locked
 * during a download with its progress behind the text, and a cross that empties the tool.
 */
export function AddressField(props: AddressFieldProps) {
  const invalid = props.value !== '' && !passes(props.value, props.pattern);
  return (
    <div
      className={cn(
        'relative flex h-10 shrink-0 items-center gap-2 overflow-hidden rounded-md border bg-white/5 px-3',
        invalid ? 'border-red-400/70' : 'border-white/10 focus-within:border-primary',
      )}
      data-address-row=""
    >
      {props.processing ? (
        <div className="pointer-events-none absolute inset-0 opacity-40" data-download-progress="">
          <ProgressBar progress={props.progress} height="40px" rounded={false} />
        </div>
      ) : null}
      <span className="relative flex shrink-0 items-center">{props.mark}</span>
      <input
        type="url"
        className={cn(
          'relative min-w-0 flex-1 bg-transparent text-sm outline-none placeholder:text-white/40',
          invalid && 'text-red-400',
        )}
        placeholder={props.placeholder}
        value={props.value}
        disabled={props.processing}
        spellCheck={false}
        onChange={(event) => props.oninput(event.currentTarget.value)}
        data-address=""
      />
      {props.value !== '' && !props.processing ? (
        <button
          type="button"
          className="relative flex size-6 shrink-0 items-center justify-center rounded-md text-white/60 hover:bg-white/10 hover:text-white"
          aria-label="Clear"
          onClick={props.onclear}
          data-clear=""
        >
          <Cross width={16} height={16} />
        </button>
      ) : null}
    </div>
  );
}
