import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import type { ToolPanelProps } from '../../panel';
import { FolderRow } from '../../kit/FolderRow';
import { ReplaceAndSuffix } from '../../kit/ReplaceAndSuffix';
import { svgOptimizeTool } from './svgOptimizeTool';

export default function SvgOptimizePanel(props: ToolPanelProps) {
  const { options, files } = useToolState(svgOptimizeTool.state);
  const set = svgOptimizeTool.setOptions.bind(svgOptimizeTool);
  return (
    <BatchPanel
      {...props}
      batch={svgOptimizeTool}
      texts={{
        verb: 'Optimize',
        busy: 'Optimization in progress...',
        type: 'image',
        action: 'optimized',
        filterName: 'Images',
        failure: 'Failed to optimize all files.',
      }}
      showExtension={false}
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
