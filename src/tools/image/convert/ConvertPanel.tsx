import { Select } from '../../../common/controls';
import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { PreferenceRow, PreferenceSuffix, RemoveOriginalToggle } from '../../kit/Preferences';
import type { ToolPanelProps } from '../../panel';
import { FolderRow } from '../../kit/FolderRow';
import { ResizeRows } from '../../kit/ResizeRows';
import { isRawPicture } from '../../kit/pictures';
import { convertTool } from './convertTool';
import { imageTargets, resizes } from './options';

export default function ConvertPanel(props: ToolPanelProps) {
  const { options, files, seenExtensions } = useToolState(convertTool.state);
  const set = convertTool.setOptions.bind(convertTool);
  return (
    <BatchPanel
      {...props}
      batch={convertTool}
      texts={{
        verb: 'Convert',
        busy: 'Conversion in progress...',
        type: 'image',
        action: 'converted',
        failure: 'Failed to convert all files.',
        filterName: 'Images',
      }}
      rawPicture={isRawPicture}
      target={(_file, used) => used.selectedFormat}
      options={
        <>
          <PreferenceRow label="Convert images to:">
            <Select
              label="Select format"
              items={imageTargets(seenExtensions)}
              value={options.selectedFormat}
              onchange={(value) => set({ selectedFormat: String(value) })}
            />
          </PreferenceRow>
          <FolderRow
            value={options.outputFolder}
            onchange={(outputFolder) => set({ outputFolder })}
          />
          <ResizeRows
            tool={convertTool}
            options={options}
            toggle={options.selectedFormat !== 'ico'}
            applies={resizes}
          />
          <RemoveOriginalToggle
            value={options.removeOriginal}
            plural={files.length !== 1}
            outputFolder={options.outputFolder}
            onchange={(removeOriginal) => set({ removeOriginal })}
          />
          <PreferenceSuffix value={options.suffix} onchange={(suffix) => set({ suffix })} />
        </>
      }
    />
  );
}
