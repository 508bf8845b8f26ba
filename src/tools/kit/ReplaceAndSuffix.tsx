import { SAME_FOLDER } from '../../common/paths';
import type { CommonOptions } from './jobs';
import { PreferenceSuffix, RemoveOriginalToggle } from './Preferences';

/** The output takes its original's place and name: no suffix applies. */
export const replacing = (options: CommonOptions): boolean =>
  options.removeOriginal && options.outputFolder === SAME_FOLDER;

/**
 * The removal switch in its replace form and the suffix, which is hidden while the output
 * replaces the original in its own folder (it takes the original's name then).
 */
export function ReplaceAndSuffix({
  options,
  plural,
  locked,
  set,
}: {
  options: CommonOptions;
  plural: boolean;
  /** While a run goes: the choices are shown, not changed. */
  locked?: boolean;
  set: (change: Partial<CommonOptions>) => void;
}) {
  return (
    <>
      <RemoveOriginalToggle
        value={options.removeOriginal}
        plural={plural}
        replace
        disabled={locked}
        outputFolder={options.outputFolder}
        onchange={(removeOriginal) => set({ removeOriginal })}
      />
      {replacing(options) ? null : (
        <PreferenceSuffix
          value={options.suffix}
          disabled={locked}
          onchange={(suffix) => set({ suffix })}
        />
      )}
    </>
  );
}
