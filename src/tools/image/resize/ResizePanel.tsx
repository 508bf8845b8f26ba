import { useToolState } from '../../../common/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import type { ToolPanelProps } from '../../panel';
import { FolderRow } from '../shared/FolderRow';
import { prefillResize } from '../shared/imageBatch';
import { isRawPicture } from '../shared/pictures';
import { ReplaceAndSuffix } from '../shared/ReplaceAndSuffix';
import { ResizeConfig } from '../shared/ResizeConfig';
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
      options={
        <>
          <FolderRow
            value={options.outputFolder}
            onchange={(outputFolder) => set({ outputFolder })}
          />
          <ResizeConfig
            method={options.resizeMethod}
            value={options.resizeMax}
            onmethod={(resizeMethod) => {
              set({ resizeMethod });
              prefillResize(resizeTool, () => true);
            }}
            onchange={(resizeMax) => set({ resizeMax })}
          />
          <ReplaceAndSuffix options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
