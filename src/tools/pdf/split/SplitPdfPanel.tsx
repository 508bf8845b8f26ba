import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { FolderRow } from '../../kit/FolderRow';
import { RemoveOriginalToggle } from '../../kit/Preferences';
import type { ToolPanelProps } from '../../panel';
import { PDF_PANEL, pdfTexts } from '../pdfTexts';
import { splitPdfTool } from './splitPdfTool';

export default function SplitPdfPanel(props: ToolPanelProps) {
  const { options, files } = useToolState(splitPdfTool.state);
  const set = splitPdfTool.setOptions.bind(splitPdfTool);
  return (
    <BatchPanel
      {...props}
      {...PDF_PANEL}
      batch={splitPdfTool}
      texts={pdfTexts('Split', 'Splitting in progress...')}
      pdfAction="split"
      refusal="PDF is encrypted, cannot split"
      options={
        <>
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
