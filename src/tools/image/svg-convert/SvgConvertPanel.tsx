import { OutputRows } from '../../kit/OutputRows';
import { Select } from '../../../common/controls';
import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { PreferenceRow, ScaleSlider } from '../../kit/Preferences';
import type { ToolPanelProps } from '../../panel';
import { SizeSelect } from './SizeSelect';
import { isJpeg, SVG_TARGETS } from './svgConvert';
import { svgConvertTool } from './svgConvertTool';

export default function SvgConvertPanel(props: ToolPanelProps) {
  const { options, files } = useToolState(svgConvertTool.state);
  const set = svgConvertTool.setOptions.bind(svgConvertTool);
  const target = options.selectedFormat;
  return (
    <BatchPanel
      {...props}
      batch={svgConvertTool}
      texts={{
        verb: 'Convert',
        busy: 'Conversion in progress...',
        type: 'image',
        action: 'Converted',
        filterName: 'Images',
        failure: 'Failed to convert all files.',
      }}
      showExtension={false}
      options={
        <>
          <PreferenceRow label="Convert images to:">
            <Select
              items={SVG_TARGETS.map((entry) => ({ ...entry }))}
              value={target}
              onchange={(value) => set({ selectedFormat: String(value) })}
            />
          </PreferenceRow>
          {isJpeg(target) ? (
            <PreferenceRow label="Background Color">
              <input
                type="color"
                className="h-6 w-10 cursor-pointer rounded bg-transparent"
                value={options.backgroundColor}
                onChange={(event) => set({ backgroundColor: event.currentTarget.value })}
              />
            </PreferenceRow>
          ) : null}
          {target === 'png' || isJpeg(target) ? (
            <PreferenceRow label="Scale">
              <ScaleSlider value={options.scale} onchange={(scale) => set({ scale })} />
            </PreferenceRow>
          ) : null}
          {target === 'ico' ? (
            <PreferenceRow label="Icon Sizes">
              <SizeSelect value={options.icoSizes} onchange={(icoSizes) => set({ icoSizes })} />
            </PreferenceRow>
          ) : null}
          <OutputRows options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
