import { Select } from '../../../common/controls';
import { FolderRow } from '../../kit/FolderRow';
import { MediaPanel } from '../../kit/MediaPanel';
import { PreferenceRow } from '../../kit/Preferences';
import { ReplaceAndSuffix } from '../../kit/ReplaceAndSuffix';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { optimizeVideoTool } from './optimizeVideoTool';
import { QUALITIES } from './options';

export default function OptimizeVideoPanel(props: ToolPanelProps) {
  const { options, files } = useToolState(optimizeVideoTool.state);
  const set = optimizeVideoTool.setOptions.bind(optimizeVideoTool);
  return (
    <MediaPanel
      {...props}
      batch={optimizeVideoTool}
      texts={{
        verb: 'Optimize',
        busy: 'Optimization in progress...',
        type: 'video',
        action: 'optimized',
        canceled: 'Optimization canceled',
        filterName: 'Videos',
      }}
      options={
        <>
          <PreferenceRow label="Quality">
            <Select
              items={QUALITIES}
              value={options.quality}
              onchange={(value) => set({ quality: String(value) })}
            />
          </PreferenceRow>
          <FolderRow
            value={options.outputFolder}
            onchange={(outputFolder) => set({ outputFolder })}
          />
          <ReplaceAndSuffix options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
