import { Select } from '../../../common/controls';
import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { FolderRow } from '../../kit/FolderRow';
import { PreferenceRow, RemoveOriginalToggle } from '../../kit/Preferences';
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
          <FolderRow
            value={options.outputFolder}
            onchange={(outputFolder) => set({ outputFolder })}
          />
          <RemoveOriginalToggle
            value={options.removeOriginal}
            plural={files.length !== 1}
            outputFolder={options.outputFolder}
            onchange={(removeOriginal) => set({ removeOriginal })}
          />
        </>
      }
    />
  );
}
