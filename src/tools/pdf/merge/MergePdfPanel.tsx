import { OutputRows } from '../../kit/OutputRows';
import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { PreferenceRow } from '../../kit/Preferences';
import type { ToolPanelProps } from '../../panel';
import { PDF_PANEL, pdfTexts } from '../pdfTexts';
import { mergePdfTool } from './mergePdfTool';

export default function MergePdfPanel(props: ToolPanelProps) {
  const { options, files } = useToolState(mergePdfTool.state);
  const set = mergePdfTool.setOptions.bind(mergePdfTool);
  return (
    <BatchPanel
      {...props}
      {...PDF_PANEL}
      batch={mergePdfTool}
      texts={pdfTexts('Merge', 'Merging in progress...')}
      pdfAction="merged"
      refusal="PDF is encrypted, cannot merge"
      options={
        <>
          <PreferenceRow label="File Name">
            <input
              type="text"
              className="w-[170px] rounded-md border border-white/10 bg-white/5 px-2 py-1 text-xs outline-none focus-within:border-primary"
              placeholder="(Required)"
              value={options.fileName}
              spellCheck={false}
              onChange={(event) => set({ fileName: event.currentTarget.value })}
              data-file-name=""
            />
          </PreferenceRow>
          <OutputRows options={options} plural={files.length !== 1} set={set} />
        </>
      }
    />
  );
}
