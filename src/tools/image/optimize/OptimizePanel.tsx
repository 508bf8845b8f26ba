import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { PreferenceRow, QualitySlider } from '../../kit/Preferences';
import type { ToolPanelProps } from '../../panel';
import { ResizeRows } from '../../kit/ResizeRows';
import { FolderRow } from '../../kit/FolderRow';
import { isRawPicture } from '../../kit/pictures';
import { ReplaceAndSuffix } from '../../kit/ReplaceAndSuffix';
import { optimizeTool } from './optimizeTool';

export default function OptimizePanel(props: ToolPanelProps) {
  const { options, files } = useToolState(optimizeTool.state);
  const set = optimizeTool.setOptions.bind(optimizeTool);
  return (
    <BatchPanel
      {...props}
      batch={optimizeTool}
      texts={{
        verb: 'Optimize',
        busy: 'Optimization in progress...',
        type: 'image',
        action: 'optimized',
        failure: 'Failed to optimize all files.',
        filterName: 'Images',
      }}
      rawPicture={isRawPicture}
      options={
        <>
          <PreferenceRow label="Quality">
            <QualitySlider value={options.quality} onchange={(quality) => set({ quality })} />
          </PreferenceRow>
          <FolderRow
            value={options.outputFolder}
            onchange={(outputFolder) => set({ outputFolder })}
          />
          <ResizeRows tool={optimizeTool} options={options} applies={(used) => used.resize} />
          <ReplaceAndSuffix options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
