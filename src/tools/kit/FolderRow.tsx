import { folders } from '../../engine/output';
import { OutputFolderSelect } from './OutputFolderSelect';
import { PreferenceRow } from './Preferences';

export function FolderRow({
  value,
  disabled,
  onchange,
}: {
  value: string;
  disabled?: boolean;
  onchange: (value: string) => void;
}) {
  return (
    <PreferenceRow label="Output Folder">
      <OutputFolderSelect value={value} options={folders} disabled={disabled} onchange={onchange} />
    </PreferenceRow>
  );
}
