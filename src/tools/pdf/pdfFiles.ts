// What the PDF tools list: documents by their ".pdf" name; the tools that rewrite the pages in
// the page also read each document at intake, since they cannot open an encrypted one.
import { extensionOf } from '../../common/paths';
import { isEncryptedPdf } from '../../engine/pdf';
import type { JobOutput } from '../kit/jobs';
import type { FileExtras } from '../kit/files';
import type { FilesSpec } from '../kit/runner';
import type { PdfOutput } from '../../engine/pdf';

export const PDF_FILES: FilesSpec = { extensions: ['pdf'], subject: 'a PDF' };

/** Whether a listed PDF is encrypted; other files are not read. */
async function readEncryption(path: string): Promise<FileExtras> {
  if (extensionOf(path) !== 'pdf') return {};
  return { encrypted: await isEncryptedPdf(path) };
}

export const PAGE_FILES: FilesSpec = {
  ...PDF_FILES,
  describe: readEncryption,
  refuses: (file) => file.encrypted === true,
};

/** A document (or folder of them) the engine made, as the rows count it: they show no size. */
export const pdfJobOutput = (output: PdfOutput): JobOutput => ({
  path: output.path,
  size: 0,
  ...(output.note === undefined ? {} : { note: output.note }),
});
