import { OutputRows } from '../../kit/OutputRows';
import { CustomSelect, Select } from '../../../common/controls';
import { MediaPanel } from '../../kit/MediaPanel';
import { PreferenceRow } from '../../kit/Preferences';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { convertVideoTool } from './convertVideoTool';
import { codecsOf, firstCodec, isAudioTarget, RESOLUTIONS, targetChoices } from './options';

export default function ConvertVideoPanel(props: ToolPanelProps) {
  const { options, files, seenExtensions } = useToolState(convertVideoTool.state);
  const set = convertVideoTool.setOptions.bind(convertVideoTool);
  const audio = isAudioTarget(options.format);
  return (
    <MediaPanel
      {...props}
      batch={convertVideoTool}
      texts={{
        verb: 'Convert',
        busy: 'Conversion in progress...',
        type: 'video',
        action: 'converted',
        canceled: 'Conversion canceled',
        filterName: 'Video',
      }}
      target={(used) => (used.format === '' ? undefined : used.format)}
      onremoved={() => {
        // An emptied list starts the tool afresh.
        if (convertVideoTool.state.get().files.length === 0) convertVideoTool.reset();
      }}
      options={
        <>
          <PreferenceRow label="Convert videos to:">
            <Select
              label="Select format"
              items={targetChoices(seenExtensions)}
              value={options.format}
              onchange={(value) => {
                const format = String(value);
                set({ format, codec: firstCodec(format) });
              }}
            />
          </PreferenceRow>
          {audio ? null : (
            <>
              <PreferenceRow label="Resolution">
                <Select
                  items={RESOLUTIONS}
                  value={options.resolution}
                  onchange={(value) => set({ resolution: String(value) })}
                />
              </PreferenceRow>
              <PreferenceRow label="Codec">
                <CustomSelect
                  label="Codec"
                  items={codecsOf(options.format)}
                  value={options.codec}
                  disabled={options.format === ''}
                  onchange={(codec) => set({ codec })}
                />
              </PreferenceRow>
            </>
          )}
          <OutputRows options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
