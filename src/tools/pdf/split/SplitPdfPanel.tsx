import { OutputRows } from '../../kit/OutputRows';
import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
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
          <OutputRows options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
