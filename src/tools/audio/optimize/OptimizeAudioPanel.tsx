import { FolderRow } from '../../kit/FolderRow';
import { MediaPanel } from '../../kit/MediaPanel';
import { ReplaceAndSuffix } from '../../kit/ReplaceAndSuffix';
import { useToolState } from '../../kit/toolState';
import type { ToolPanelProps } from '../../panel';
import { optimizeAudioTool } from './optimizeAudioTool';

export default function OptimizeAudioPanel(props: ToolPanelProps) {
  const { options, files } = useToolState(optimizeAudioTool.state);
  const set = optimizeAudioTool.setOptions.bind(optimizeAudioTool);
  return (
    <MediaPanel
      {...props}
      batch={optimizeAudioTool}
      texts={{
        verb: 'Optimize',
        busy: 'Optimization in progress...',
        type: 'audio',
        action: 'optimized',
        canceled: 'Optimization canceled',
        filterName: 'Audio',
      }}
      dropIcon="file-audio"
      options={
        <>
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
