import { SAME_FOLDER } from '../../common/paths';
import type { CommonOptions } from './jobs';
import { PreferenceSuffix, RemoveOriginalToggle } from './Preferences';

/**
 * The removal switch in its replace form and the suffix, which is hidden while the output
 * replaces the original in its own folder (it takes the original's name then).
 */
export function ReplaceAndSuffix({
  options,
  plural,
  set,
}: {
  options: CommonOptions;
  plural: boolean;
  set: (change: Partial<CommonOptions>) => void;
}) {
  const replacing = options.removeOriginal && options.outputFolder === SAME_FOLDER;
  return (
    <>
      <RemoveOriginalToggle
        value={options.removeOriginal}
        plural={plural}
        replace
        outputFolder={options.outputFolder}
        onchange={(removeOriginal) => set({ removeOriginal })}
      />
      {replacing ? null : (
        <PreferenceSuffix value={options.suffix} onchange={(suffix) => set({ suffix })} />
      )}
    </>
  );
}
