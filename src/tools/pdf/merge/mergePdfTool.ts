// The Merge PDF tool: the listed PDFs joined into one, in list order, made in the page. It never
// starts by itself and stores no options.
import { error } from '../../../common/log';
import { SAME_FOLDER } from '../../../common/paths';
import { mergePdf } from '../../../engine/pdf';
import { JobRunner } from '../../kit/runner';
import { PAGE_FILES, pdfJobOutput } from '../pdfFiles';

export interface MergePdfOptions {
  readonly outputFolder: string;
  readonly removeOriginal: boolean;
  /** The merged document's name without ".pdf". */
  readonly fileName: string;
}

export const mergePdfTool: JobRunner<MergePdfOptions> = new JobRunner<MergePdfOptions>({
  id: 'pdf-merge',
  defaults: { outputFolder: SAME_FOLDER, removeOriginal: false, fileName: '' },
  files: PAGE_FILES,
  stored: false,
  canRun: ({ options, files }) =>
    options.fileName !== '' && mergePdfTool.runnable(files).length >= 2,
  job: {
    kind: 'many-to-one',
    async run(files, options, job) {
      const { outputFolder, fileName, removeOriginal } = options;
      return pdfJobOutput(
        await mergePdf(
          files.map((file) => file.path),
          outputFolder,
          fileName,
          removeOriginal,
          job.signal,
        ),
      );
    },
  },
  onJobFailure: (failure) => error(`Error merging files : ${failure.message}`),
  signal: () => ({ fileCount: mergePdfTool.state.get().files.length }),
});
