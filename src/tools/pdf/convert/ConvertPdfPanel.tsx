import { OutputRows } from '../../kit/OutputRows';
import { Select } from '../../../common/controls';
import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { PreferenceRow } from '../../kit/Preferences';
import type { ToolPanelProps } from '../../panel';
import { PDF_PANEL, pdfTexts } from '../pdfTexts';
import { convertPdfTool, FORMAT_CHOICES, type PdfFormat } from './convertPdfTool';

export default function ConvertPdfPanel(props: ToolPanelProps) {
  const { options, files } = useToolState(convertPdfTool.state);
  const set = convertPdfTool.setOptions.bind(convertPdfTool);
  return (
    <BatchPanel
      {...props}
      {...PDF_PANEL}
      batch={convertPdfTool}
      texts={pdfTexts('Convert', 'Conversion in progress...')}
      pdfAction="converted"
      target={(_file, used) => (used.format === '' ? undefined : used.format)}
      options={
        <>
          <PreferenceRow label="Convert PDF to:">
            <Select
              label="Select format"
              items={FORMAT_CHOICES}
              value={options.format}
              onchange={(format) => set({ format: format as PdfFormat | '' })}
            />
          </PreferenceRow>
          <OutputRows options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
