import { Select } from '../../../common/controls';
import { FolderRow } from '../../kit/FolderRow';
import { MediaPanel } from '../../kit/MediaPanel';
import { PreferenceRow, PreferenceSuffix, RemoveOriginalToggle } from '../../kit/Preferences';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { convertAudioTool } from './convertAudioTool';
import { audioTargets } from './options';

export default function ConvertAudioPanel(props: ToolPanelProps) {
  const { options, files, seenExtensions } = useToolState(convertAudioTool.state);
  const set = convertAudioTool.setOptions.bind(convertAudioTool);
  return (
    <MediaPanel
      {...props}
      batch={convertAudioTool}
      texts={{
        verb: 'Convert',
        busy: 'Conversion in progress...',
        type: 'audio',
        action: 'converted',
        canceled: 'Conversion canceled',
        filterName: 'Audio',
      }}
      dropIcon="file-audio"
      target={(used) => used.format}
      options={
        <>
          <PreferenceRow label="Convert audios to:">
            <Select
              label="Select format"
              items={audioTargets(seenExtensions)}
              value={options.format}
              onchange={(value) => set({ format: String(value) })}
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
