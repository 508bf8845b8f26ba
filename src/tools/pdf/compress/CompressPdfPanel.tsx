import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { FolderRow } from '../../kit/FolderRow';
import { ReplaceAndSuffix } from '../../kit/ReplaceAndSuffix';
import type { ToolPanelProps } from '../../panel';
import { PDF_PANEL, pdfTexts } from '../pdfTexts';
import { compressPdfTool } from './compressPdfTool';

export default function CompressPdfPanel(props: ToolPanelProps) {
  const { options, files } = useToolState(compressPdfTool.state);
  const set = compressPdfTool.setOptions.bind(compressPdfTool);
  return (
    <BatchPanel
      {...props}
      {...PDF_PANEL}
      batch={compressPdfTool}
      texts={pdfTexts('Compress', 'Compression in progress...')}
      pdfAction="compressed"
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
