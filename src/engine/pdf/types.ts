// What a PDF operation answers.

export interface PdfOutput {
  /** The file or folder written. */
  readonly path: string;
  /** Why an original the user wanted gone is still there. */
  readonly note?: string;
}
