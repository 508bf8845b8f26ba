// The Compress PDF tool: every listed PDF rewritten by Ghostscript with smaller images.
import { compressPdf } from '../../../engine/pdf';
import { commonDefaults, type CommonOptions } from '../../kit/jobs';
import { JobRunner } from '../../kit/runner';
import { PDF_FILES, pdfJobOutput } from '../pdfFiles';

export const compressPdfTool: JobRunner<CommonOptions> = new JobRunner<CommonOptions>({
  id: 'pdf-compress',
  defaults: commonDefaults('-compressed'),
  files: PDF_FILES,
  programs: () => ['gs'],
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const { outputFolder, removeOriginal, suffix } = options;
      return pdfJobOutput(
        await compressPdf(file.path, outputFolder, removeOriginal, suffix, job.signal),
      );
    },
  },
  signal: () => ({ fileCount: compressPdfTool.state.get().files.length }),
});
