import { Toggle } from '../../../common/controls';
import { useToolState } from '../../../common/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { PreferenceRow, QualitySlider } from '../../kit/Preferences';
import type { ToolPanelProps } from '../../panel';
import { FolderRow } from '../shared/FolderRow';
import { prefillResize } from '../shared/imageBatch';
import { isRawPicture } from '../shared/pictures';
import { ReplaceAndSuffix } from '../shared/ReplaceAndSuffix';
import { ResizeConfig } from '../shared/ResizeConfig';
import { optimizeTool } from './optimizeTool';

export default function OptimizePanel(props: ToolPanelProps) {
  const { options, files } = useToolState(optimizeTool.state);
  const set = optimizeTool.setOptions.bind(optimizeTool);
  const refill = () => prefillResize(optimizeTool, (used) => used.resize);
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
          <PreferenceRow label="Resize">
            <Toggle
              value={options.resize}
              onchange={(resize) => {
                set({ resize });
                refill();
              }}
            />
          </PreferenceRow>
          {options.resize ? (
            <ResizeConfig
              method={options.resizeMethod}
              value={options.resizeMax}
              onmethod={(resizeMethod) => {
                set({ resizeMethod });
                refill();
              }}
              onchange={(resizeMax) => set({ resizeMax })}
            />
          ) : null}
          <ReplaceAndSuffix options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
