import { Select } from '../../common/controls';
import { RESIZE_METHODS } from '../../engine/image';
import { NumberInput } from './NumberInput';
import { PreferenceRow } from './Preferences';
import { METHOD_LABELS, type ResizeMethod } from './resizePrefill';

export interface ResizeConfigProps {
  method: string;
  value: number;
  onmethod: (method: string) => void;
  onchange: (value: number) => void;
}

/** The two resize rows: the method, and its value in pixels. */
export function ResizeConfig({ method, value, onmethod, onchange }: ResizeConfigProps) {
  return (
    <>
      <PreferenceRow label="Resize method">
        <Select
          items={RESIZE_METHODS.map((entry) => ({ label: entry.label, value: entry.value }))}
          value={method}
          onchange={(next) => onmethod(String(next))}
        />
      </PreferenceRow>
      <PreferenceRow label={METHOD_LABELS[method as ResizeMethod] ?? 'Size'}>
        <div className="flex items-center gap-1 text-xs text-white/60">
          <NumberInput value={value} min={1} width={110} onchange={onchange} />
          px
        </div>
      </PreferenceRow>
    </>
  );
}
