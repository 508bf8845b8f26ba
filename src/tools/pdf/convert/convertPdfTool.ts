// The Convert PDF tool: every listed PDF as a folder of page pictures (JPEG, PNG) or as HTML.
import { SAME_FOLDER } from '../../../common/paths';
import { convertPdfTo, type PdfConvertOptions } from '../../../engine/pdf';
import { JobRunner } from '../../kit/runner';
import { PDF_FILES, pdfJobOutput } from '../pdfFiles';

export type PdfFormat = PdfConvertOptions['format'];

export interface ConvertPdfOptions {
  readonly outputFolder: string;
  readonly removeOriginal: boolean;
  /** Empty while the placeholder of the format list is chosen. */
  readonly format: PdfFormat | '';
}

export const CONVERT_PDF_DEFAULTS: ConvertPdfOptions = {
  outputFolder: SAME_FOLDER,
  removeOriginal: false,
  format: 'jpg',
};

export const FORMAT_CHOICES = [
  { label: 'JPG', value: 'jpg' },
  { label: 'PNG', value: 'png' },
  { label: 'HTML', value: 'html' },
] as const;

export const convertPdfTool: JobRunner<ConvertPdfOptions> = new JobRunner<ConvertPdfOptions>({
  id: 'pdf-convert',
  defaults: CONVERT_PDF_DEFAULTS,
  files: PDF_FILES,
  // One archive holds the three converters.
  programs: () => ['pdftoppm'],
  canRun: ({ options }) => options.format !== '',
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const { format } = options;
      if (format === '') throw new Error('No format chosen');
      return pdfJobOutput(
        await convertPdfTo(file.path, { ...options, format, signal: job.signal }),
      );
    },
  },
  signal: (options) => ({
    fileCount: convertPdfTool.state.get().files.length,
    format: options.format,
  }),
});
