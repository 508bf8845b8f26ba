// Splitting and merging documents with the page's PDF library.
import { PDFDocument } from 'pdf-lib';
import { fs } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents } from '../../common/paths';
import { moveFile } from '../../common/tempFiles';
import { jobTempFile, newJobId } from '../output/jobFiles';
import { getOutputDir, joinOutput } from '../output/folders';
import { releaseReservation, reserveUniqueName } from '../output/uniqueName';
import { causeText } from '../toolArgs';

/** Loads a document; an encrypted one is refused. */
const loadPdf = async (path: string): Promise<PDFDocument> =>
  PDFDocument.load(await fs.readFile(path));

/**
 * A new folder named after the stem with one file per page (page-1.pdf, ...); nothing when
 * anything failed (logged). The input goes only after every page is written.
 */
export async function splitPdf(
  inputFile: string,
  outputFolder: string,
  removeOriginal: boolean,
): Promise<string | undefined> {
  info(`Splitting PDF file: ${inputFile}`);
  try {
    const source = await loadPdf(inputFile);
    const count = source.getPageCount();
    const [stem] = getPathComponents(inputFile);
    const folder = await getOutputDir(outputFolder, inputFile);
    const target = joinOutput(
      folder,
      await reserveUniqueName(`${stem}{}`, folder, { folder: true }),
    );
    for (let index = 0; index < count; index++) {
      const single = await PDFDocument.create();
      const [page] = await single.copyPages(source, [index]);
      if (page !== undefined) single.addPage(page);
      await fs.writeFile(joinOutput(target, `page-${index + 1}.pdf`), await single.save());
    }
    if (removeOriginal) {
      info(`Removing original file: ${inputFile}`);
      await fs.remove(inputFile);
    }
    return target;
  } catch (failure) {
    error(`Error splitting PDF ${inputFile}: ${causeText(failure)}`);
    return undefined;
  }
}

async function appendAll(merged: PDFDocument, path: string): Promise<void> {
  info(`Processing file: ${path}`);
  try {
    const doc = await loadPdf(path);
    info(`PDF file ${path} has ${doc.getPageCount()} pages`);
    for (const page of await merged.copyPages(doc, doc.getPageIndices())) merged.addPage(page);
  } catch (failure) {
    error(`Failed to process PDF file ${path}: ${causeText(failure)}`);
    throw new Error(`Error processing ${path}: ${causeText(failure)}`);
  }
}

/**
 * One document with the pages of `inputFiles` in order, named `fileName` in the output folder of
 * the first input. Nothing is written before every input has been read.
 */
export async function mergePdf(
  inputFiles: readonly string[],
  outputFolder: string,
  fileName: string,
  removeOriginal: boolean,
): Promise<string> {
  const [first] = inputFiles;
  if (first === undefined) throw 'No PDF files provided for merging';
  let output: string | undefined;
  let written = false;
  try {
    info(`Starting PDF merge process for ${inputFiles.length} files`);
    const folder = await getOutputDir(outputFolder, first);
    output = joinOutput(folder, await reserveUniqueName(`${fileName}{}.pdf`, folder));
    info(`Output path: ${output}`);
    const merged = await PDFDocument.create();
    for (const path of inputFiles) await appendAll(merged, path);
    info(`Saving merged PDF with ${merged.getPageCount()} total pages`);
    const temp = await jobTempFile(newJobId(), `${fileName}.pdf`);
    try {
      await fs.writeFile(temp, await merged.save());
      await moveFile(temp, output);
    } finally {
      await fs.remove(temp).catch(() => undefined);
    }
    written = true;
    info(`Successfully saved merged PDF to ${output}`);
    if (removeOriginal) {
      info('Removing original files');
      await Promise.all(
        inputFiles.map(async (path) => {
          try {
            await fs.remove(path);
            info(`Removed original file: ${path}`);
          } catch (failure) {
            error(`Failed to remove original file ${path}: ${causeText(failure)}`);
          }
        }),
      );
    }
    return output;
  } catch (failure) {
    if (output !== undefined && !written) await releaseReservation(output);
    error(`PDF merge failed: ${causeText(failure)}`);
    throw `Failed to merge PDF files: ${causeText(failure)}`;
  }
}
