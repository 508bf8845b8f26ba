import { OutputRows } from '../../kit/OutputRows';
import { Select } from '../../../common/controls';
import { MediaPanel } from '../../kit/MediaPanel';
import { PreferenceRow } from '../../kit/Preferences';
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
          <OutputRows options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
