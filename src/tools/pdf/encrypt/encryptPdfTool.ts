// The Encrypt PDF tool: every listed PDF protected by an owner and a user password. The
// passwords live in this page's memory only: never stored with the options, never logged.
import { encryptPdf } from '../../../engine/pdf';
import { commonDefaults, type CommonOptions } from '../../kit/jobs';
import { JobRunner } from '../../kit/runner';
import { PDF_FILES, pdfJobOutput } from '../pdfFiles';

export interface EncryptPdfOptions extends CommonOptions {
  readonly ownerPassword: string;
  readonly userPassword: string;
}

export const ENCRYPT_PDF_DEFAULTS: EncryptPdfOptions = {
  ...commonDefaults('-encrypted'),
  ownerPassword: '',
  userPassword: '',
};

export const encryptPdfTool: JobRunner<EncryptPdfOptions> = new JobRunner<EncryptPdfOptions>({
  id: 'pdf-encrypt',
  defaults: ENCRYPT_PDF_DEFAULTS,
  files: PDF_FILES,
  programs: () => ['gs'],
  // An automatic start before both passwords are entered leaves the files listed.
  canRun: ({ options }) => options.ownerPassword !== '' && options.userPassword !== '',
  stored: ({ ownerPassword: _owner, userPassword: _user, ...kept }) => kept,
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const { outputFolder, removeOriginal, suffix, ownerPassword, userPassword } = options;
      return pdfJobOutput(
        await encryptPdf(
          file.path,
          outputFolder,
          removeOriginal,
          suffix,
          ownerPassword,
          userPassword,
          job.signal,
        ),
      );
    },
  },
  signal: () => ({ fileCount: encryptPdfTool.state.get().files.length }),
});
