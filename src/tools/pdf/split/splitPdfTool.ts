// The Split PDF tool: every listed PDF as a folder of one-page PDFs, made in the page.
import { info } from '../../../common/log';
import { SAME_FOLDER } from '../../../common/paths';
import { splitPdf } from '../../../engine/pdf';
import { JobRunner } from '../../kit/runner';
import { PAGE_FILES, pdfJobOutput } from '../pdfFiles';

export interface SplitPdfOptions {
  readonly outputFolder: string;
  readonly removeOriginal: boolean;
}

export const splitPdfTool: JobRunner<SplitPdfOptions> = new JobRunner<SplitPdfOptions>({
  id: 'pdf-split',
  defaults: { outputFolder: SAME_FOLDER, removeOriginal: false },
  files: PAGE_FILES,
  job: {
    // One document in, a page file per page out (in one folder).
    kind: 'one-to-many',
    async run(file, options, job) {
      info(`Splitting file ${file.name}...`);
      return [
        pdfJobOutput(
          await splitPdf(file.path, options.outputFolder, options.removeOriginal, job.signal),
        ),
      ];
    },
  },
  signal: () => ({ fileCount: splitPdfTool.state.get().files.length }),
});
