import type { ReactNode } from 'react';
import { Toggle } from '../../common/controls';
import type { SuffixOption } from '../../common/paths';
import { SAME_FOLDER } from '../../common/paths';
import { removeOriginalLabel } from './texts';

/** The options column: its title, the option rows, and the action area below them. */
export function PreferencePane({
  children,
  actions,
  title = 'Preferences',
}: {
  children: ReactNode;
  actions: ReactNode;
  /** None: the pane has no title. */
  title?: string | null;
}) {
  return (
    <div className="preference-pane w-[310px] shrink-0">
      {title === null ? null : (
        <h2 className="px-1 text-sm font-semibold text-white/90">{title}</h2>
      )}
      <ul className="preference-list">{children}</ul>
      {actions}
    </div>
  );
}

/** One option: its label at the left, its control at the right. */
export function PreferenceRow({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <li>
      <span className="whitespace-nowrap text-white/90">{label}</span>
      {children}
    </li>
  );
}

export interface RemoveOriginalToggleProps {
  value: boolean;
  disabled?: boolean;
  plural: boolean;
  /** Speaks of replacing while the output goes to the input's own folder. */
  replace?: boolean;
  outputFolder: string;
  onchange: (value: boolean) => void;
}

export function RemoveOriginalToggle(props: RemoveOriginalToggleProps) {
  const replacing = props.replace === true && props.outputFolder === SAME_FOLDER;
  return (
    <PreferenceRow label={removeOriginalLabel(props.plural, replacing)}>
      <Toggle value={props.value} disabled={props.disabled} onchange={props.onchange} />
    </PreferenceRow>
  );
}

export function PreferenceSuffix({
  value,
  disabled,
  onchange,
}: {
  value: SuffixOption;
  disabled?: boolean;
  onchange: (value: SuffixOption) => void;
}) {
  return (
    <li className="flex-col items-stretch!">
      <div className="flex items-center justify-between">
        <span className="text-white/90">Add Suffix</span>
        <Toggle
          value={value.enabled}
          disabled={disabled}
          onchange={(enabled) => onchange({ ...value, enabled })}
        />
      </div>
      {value.enabled ? (
        <input
          type="text"
          className="mt-2 rounded-md border border-white/10 bg-white/5 px-2 py-1 text-xs outline-none focus-within:border-primary"
          value={value.value}
          readOnly={disabled}
          spellCheck={false}
          onChange={(event) => onchange({ ...value, value: event.currentTarget.value })}
          data-suffix=""
        />
      ) : null}
    </li>
  );
}

/** A slider over fixed steps with its scale beneath (quality in per cent, scale factor). */
export function Slider({
  value,
  min,
  max,
  step,
  marks,
  onchange,
}: {
  value: number;
  min: number;
  max: number;
  step: number;
  marks: readonly string[];
  onchange: (value: number) => void;
}) {
  return (
    <div className="flex w-[200px] flex-col gap-1">
      <input
        type="range"
        className="w-full accent-primary"
        min={min}
        max={max}
        step={step}
        value={value}
        onChange={(event) => onchange(Number(event.currentTarget.value))}
      />
      <div className="flex justify-between text-xxs text-white/50">
        {marks.map((mark) => (
          <span key={mark}>{mark}</span>
        ))}
      </div>
    </div>
  );
}

export const QualitySlider = (props: { value: number; onchange: (value: number) => void }) => (
  <Slider
    {...props}
    min={0}
    max={100}
    step={10}
    marks={['0%', '20%', '40%', '60%', '80%', '100%']}
  />
);

export const ScaleSlider = (props: { value: number; onchange: (value: number) => void }) => (
  <Slider
    {...props}
    min={0.5}
    max={5}
    step={0.5}
    marks={['0.5', '1', '1.5', '2', '2.5', '3', '3.5', '4', '4.5', '5']}
  />
);
