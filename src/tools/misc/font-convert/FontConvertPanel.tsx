import { Select } from '../../../common/controls';
import { BatchPanel } from '../../kit/BatchPanel';
import { FolderRow } from '../../kit/FolderRow';
import { PreferenceRow, PreferenceSuffix, RemoveOriginalToggle } from '../../kit/Preferences';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { fontConvertTool } from './fontConvertTool';
import { targetChoices } from './options';

export default function FontConvertPanel(props: ToolPanelProps) {
  const { options, files, seenExtensions } = useToolState(fontConvertTool.state);
  const set = fontConvertTool.setOptions.bind(fontConvertTool);
  return (
    <BatchPanel
      {...props}
      batch={fontConvertTool}
      texts={{
        verb: 'Convert',
        busy: 'Conversion in progress...',
        type: 'font',
        action: 'converted',
        failure: 'Failed to convert all files.',
        filterName: 'Fonts',
      }}
      target={(_file, used) => used.selectedFormat}
      options={
        <>
          <PreferenceRow label="Convert fonts to:">
            <Select
              label="Select format"
              items={targetChoices(seenExtensions)}
              value={options.selectedFormat}
              onchange={(value) => set({ selectedFormat: String(value) })}
            />
          </PreferenceRow>
          <FolderRow
            value={options.outputFolder}
            onchange={(outputFolder) => set({ outputFolder })}
          />
          <RemoveOriginalToggle
            value={options.removeOriginal}
            plural={files.length !== 1}
            outputFolder={options.outputFolder}
            onchange={(removeOriginal) => set({ removeOriginal })}
          />
          <PreferenceSuffix value={options.suffix} onchange={(suffix) => set({ suffix })} />
        </>
      }
    />
  );
}
