import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import type { ToolPanelProps } from '../../panel';
import { ResizeRows } from '../../kit/ResizeRows';
import { FolderRow } from '../../kit/FolderRow';
import { isRawPicture, unmeasuredNotices } from '../../kit/pictures';
import { ReplaceAndSuffix } from '../../kit/ReplaceAndSuffix';
import { resizeTool } from './resizeTool';

export default function ResizePanel(props: ToolPanelProps) {
  const { options, files } = useToolState(resizeTool.state);
  const set = resizeTool.setOptions.bind(resizeTool);
  return (
    <BatchPanel
      {...props}
      batch={resizeTool}
      texts={{
        verb: 'Resize',
        busy: 'Resizing in progress...',
        type: 'image',
        action: 'resized',
        failure: 'Failed to resize all files.',
        filterName: 'Images',
      }}
      rawPicture={isRawPicture}
      warnings={unmeasuredNotices(files)}
      options={
        <>
          <FolderRow
            value={options.outputFolder}
            onchange={(outputFolder) => set({ outputFolder })}
          />
          <ResizeRows tool={resizeTool} options={options} toggle={false} applies={() => true} />
          <ReplaceAndSuffix options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
