// What a PDF operation answers.
import type { Finished } from '../output/finish';

export interface PdfOutput {
  /** The file or folder written. */
  readonly path: string;
  /** Why an original the user wanted gone is still there. */
  readonly note?: string;
}

/** A finished PDF job as the engine answers it. */
export const pdfOutput = (finished: Finished): PdfOutput => ({
  path: finished.path,
  ...(finished.note === undefined ? {} : { note: finished.note }),
});
