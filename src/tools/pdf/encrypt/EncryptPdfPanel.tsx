import { useToolState } from '../../kit/toolState';
import { BatchPanel } from '../../kit/BatchPanel';
import { FolderRow } from '../../kit/FolderRow';
import { ReplaceAndSuffix } from '../../kit/ReplaceAndSuffix';
import type { ToolPanelProps } from '../../panel';
import { PDF_PANEL, pdfTexts } from '../pdfTexts';
import { encryptPdfTool } from './encryptPdfTool';
import { PasswordRow } from './PasswordRow';

export default function EncryptPdfPanel(props: ToolPanelProps) {
  const { options, files } = useToolState(encryptPdfTool.state);
  const set = encryptPdfTool.setOptions.bind(encryptPdfTool);
  return (
    <BatchPanel
      {...props}
      {...PDF_PANEL}
      batch={encryptPdfTool}
      texts={pdfTexts('Encrypt', 'Encryption in progress...')}
      pdfAction="encrypted"
      options={
        <>
          <PasswordRow
            label="Owner Password"
            name="owner"
            hint="Owner password allows full control over the PDF, including the ability to change permissions"
            value={options.ownerPassword}
            onchange={(ownerPassword) => set({ ownerPassword })}
          />
          <PasswordRow
            label="User Password"
            name="user"
            hint="User password restricts access to the PDF, allowing only viewing and basic interactions. Without this password, the document cannot be opened or read."
            value={options.userPassword}
            onchange={(userPassword) => set({ userPassword })}
          />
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
