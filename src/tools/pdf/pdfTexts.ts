// What the five PDF panels share: the dialog's filter, the drop zone's picture, rows without
// new sizes.
import type { BatchTexts } from '../kit/BatchPanel';

/** The panel texts of a PDF tool: its button while ready and while it runs. */
export const pdfTexts = (verb: string, busy: string): BatchTexts => ({
  verb,
  busy,
  type: 'PDF',
  action: '',
  filterName: 'PDF',
});

export const PDF_PANEL = { dropIcon: 'pdf', showNewSize: false } as const;
