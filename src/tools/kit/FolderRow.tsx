import { folders } from '../../engine/output';
import { OutputFolderSelect } from './OutputFolderSelect';
import { PreferenceRow } from './Preferences';

export function FolderRow({
  value,
  onchange,
}: {
  value: string;
  onchange: (value: string) => void;
}) {
  return (
    <PreferenceRow label="Output Folder">
      <OutputFolderSelect value={value} options={folders} onchange={onchange} />
    </PreferenceRow>
  );
}
