// The texts of the panel components, as pure functions.
import { convertSize } from '../../common/convertSize';

/** "1 file added." / "3 files added." */
export const fileCountText = (count: number): string =>
  `${count} ${count === 1 ? 'file' : 'files'} added.`;

/**
 * The completion pill: "N images converted." and, when there are figures, "Saved you 34%
 * (1.2 MB)" or "Size increased by 5% (20 KB)". Without both figures it is empty.
 */
export function completionText(
  type: string,
  fileCount: number,
  action: string,
  percentageReduction?: number,
  sizeReduction?: number,
): { summary: string; saving: string } | undefined {
  if (!percentageReduction || !sizeReduction) return undefined;
  const summary = `${fileCount} ${type}${fileCount === 1 ? '' : 's'} ${action}.`;
  const saving =
    percentageReduction >= 0
      ? `Saved you ${Math.floor(percentageReduction)}% (${convertSize(sizeReduction)})`
      : `Size increased by ${Math.ceil(-percentageReduction)}% (${convertSize(-sizeReduction)})`;
  return { summary, saving };
}

/** The pill of a finished PDF run: "1 PDF compressed." / "3 PDFs merged." */
export const pdfCompletionText = (count: number, action: string): string =>
  `${count} ${count === 1 ? 'PDF' : 'PDFs'} ${action}.`;

/** "Remove original file", "Replace original files", ... */
export function removeOriginalLabel(plural: boolean, replacing: boolean): string {
  return `${replacing ? 'Replace' : 'Remove'} original file${plural ? 's' : ''}`;
}

/** A picked folder as the output-folder menu shows it: "..." and its last 20 characters. */
export const pickedFolderLabel = (path: string): string =>
  path.length > 20 ? `...${path.slice(-20)}` : `...${path}`;
