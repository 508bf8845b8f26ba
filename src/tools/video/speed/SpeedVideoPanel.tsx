import { Select } from '../../../common/controls';
import { FolderRow } from '../../kit/FolderRow';
import { MediaPanel } from '../../kit/MediaPanel';
import { CompletionPill } from '../../kit/Pills';
import { PreferenceRow, PreferenceSuffix, RemoveOriginalToggle } from '../../kit/Preferences';
import { replacing } from '../../kit/ReplaceAndSuffix';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { SPEEDS, speedChangedText } from './options';
import { speedVideoTool } from './speedVideoTool';

export default function SpeedVideoPanel(props: ToolPanelProps) {
  const { options, files, processing } = useToolState(speedVideoTool.state);
  const set = speedVideoTool.setOptions.bind(speedVideoTool);
  return (
    <MediaPanel
      {...props}
      batch={speedVideoTool}
      texts={{
        verb: 'Change speed',
        busy: 'Changing speed...',
        type: 'video',
        action: 'speed changed',
        canceled: 'Speed change canceled',
        filterName: 'Video',
      }}
      title={null}
      preparing
      progressOfSupported
      completion={(made) => <CompletionPill>{speedChangedText(made)}</CompletionPill>}
      options={
        <>
          <FolderRow
            value={options.outputFolder}
            disabled={processing}
            onchange={(outputFolder) => set({ outputFolder })}
          />
          <RemoveOriginalToggle
            value={options.removeOriginal}
            plural={files.length !== 1}
            replace
            outputFolder={options.outputFolder}
            onchange={(removeOriginal) => set({ removeOriginal })}
          />
          <PreferenceRow label="Playback speed">
            <Select
              items={SPEEDS}
              value={options.speed}
              disabled={processing}
              onchange={(value) => set({ speed: Number(value) })}
            />
          </PreferenceRow>
          {replacing(options) ? null : (
            <PreferenceSuffix
              value={options.suffix}
              disabled={processing}
              onchange={(suffix) => set({ suffix })}
            />
          )}
        </>
      }
    />
  );
}
