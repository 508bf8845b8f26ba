import { OutputFolderSelect } from '../../kit/OutputFolderSelect';
import { PreferenceRow } from '../../kit/Preferences';
import { DEFAULT_DOWNLOAD_FOLDER, DOWNLOAD_FOLDERS } from './downloadTool';

/**
 * "Output Folder" of a download: the named folders or one picked in the dialog; a dismissed
 * dialog leaves the downloads folder chosen, since a download has no folder of its own.
 * `resets` starts the choices again after a full reset.
 */
export function DownloadFolderRow({
  value,
  resets,
  disabled,
  onchange,
}: {
  value: string;
  resets: number;
  disabled?: boolean;
  onchange: (value: string) => void;
}) {
  return (
    <PreferenceRow label="Output Folder">
      <OutputFolderSelect
        key={resets}
        value={value}
        options={DOWNLOAD_FOLDERS}
        fallback={DEFAULT_DOWNLOAD_FOLDER}
        disabled={disabled}
        onchange={onchange}
      />
    </PreferenceRow>
  );
}
