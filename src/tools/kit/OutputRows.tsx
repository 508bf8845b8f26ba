import type { SuffixOption } from '../../common/paths';
import { FolderRow } from './FolderRow';
import { PreferenceSuffix, RemoveOriginalToggle } from './Preferences';

interface OutputOptions {
  readonly outputFolder: string;
  readonly removeOriginal: boolean;
  readonly suffix?: SuffixOption;
}

/**
 * Where a converting tool's outputs go: the folder, the removal of the originals and, for tools
 * whose outputs are named after their input, the suffix.
 */
export function OutputRows({
  options,
  plural,
  set,
}: {
  options: OutputOptions;
  plural: boolean;
  set: (change: Partial<OutputOptions>) => void;
}) {
  return (
    <>
      <FolderRow value={options.outputFolder} onchange={(outputFolder) => set({ outputFolder })} />
      <RemoveOriginalToggle
        value={options.removeOriginal}
        plural={plural}
        outputFolder={options.outputFolder}
        onchange={(removeOriginal) => set({ removeOriginal })}
      />
      {options.suffix === undefined ? null : (
        <PreferenceSuffix value={options.suffix} onchange={(suffix) => set({ suffix })} />
      )}
    </>
  );
}
