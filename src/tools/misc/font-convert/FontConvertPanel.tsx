import { OutputRows } from '../../kit/OutputRows';
import { Select } from '../../../common/controls';
import { BatchPanel } from '../../kit/BatchPanel';
import { PreferenceRow } from '../../kit/Preferences';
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
          <OutputRows options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
