import { Select, Toggle } from '../../../common/controls';
import { useToolState } from '../../../common/toolState';
import { folders } from '../../../tray/lib/utils';
import { BatchPanel } from '../../kit/BatchPanel';
import { OutputFolderSelect } from '../../kit/OutputFolderSelect';
import { PreferenceRow, PreferenceSuffix, RemoveOriginalToggle } from '../../kit/Preferences';
import type { ToolPanelProps } from '../../panel';
import { isRawPicture } from '../shared/pictures';
import { prefillResize } from '../shared/imageBatch';
import { ResizeConfig } from '../shared/ResizeConfig';
import { convertTool } from './convertTool';
import { resizes, targetChoices } from './options';

export default function ConvertPanel(props: ToolPanelProps) {
  const { options, files, seenExtensions } = useToolState(convertTool.state);
  const set = convertTool.setOptions.bind(convertTool);
  const refill = () => prefillResize(convertTool, resizes);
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
              items={targetChoices(seenExtensions)}
              value={options.selectedFormat}
              onchange={(value) => set({ selectedFormat: String(value) })}
            />
          </PreferenceRow>
          <PreferenceRow label="Output Folder">
            <OutputFolderSelect
              value={options.outputFolder}
              options={folders}
              onchange={(outputFolder) => set({ outputFolder })}
            />
          </PreferenceRow>
          {options.selectedFormat === 'ico' ? null : (
            <PreferenceRow label="Resize">
              <Toggle
                value={options.resize}
                onchange={(resize) => {
                  set({ resize });
                  refill();
                }}
              />
            </PreferenceRow>
          )}
          {resizes(options) ? (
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
