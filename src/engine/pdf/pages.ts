// Splitting and merging documents with the page's PDF library.
import { PDFDocument } from 'pdf-lib';
import { fs } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents } from '../../common/paths';
import { partialPath } from '../../common/tempFiles';
import { causeText, RunFailure } from '../failure';
import { finishOutput } from '../output/finish';
import { getOutputDir, joinOutput } from '../output/folders';
import { generateUniqueName } from '../output/uniqueName';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { pdfOutput, type PdfOutput } from './types';

/** Loads a document; an encrypted one is refused. */
const loadPdf = async (path: string): Promise<PDFDocument> =>
  PDFDocument.load(await fs.readFile(path));

/**
 * A new folder named after the stem with one file per page (page-1.pdf, ...). The pages are
 * written in a private folder in the output folder, which takes the first free name once all
 * are there; the input goes only after that. A failure is logged and leaves nothing behind.
 */
export async function splitPdf(
  inputFile: string,
  outputFolder: string,
  removeOriginal: boolean,
  signal?: AbortSignal,
): Promise<PdfOutput> {
  info(`Splitting PDF file: ${inputFile}`);
  let staging: string | undefined;
  try {
    const source = await loadPdf(inputFile);
    const count = source.getPageCount();
    const [stem] = getPathComponents(inputFile);
    const folder = await getOutputDir(outputFolder, inputFile);
    staging = partialPath(joinOutput(folder, stem));
    await fs.mkdir(staging);
    for (let index = 0; index < count; index++) {
      const single = await PDFDocument.create();
      const [page] = await single.copyPages(source, [index]);
      if (page !== undefined) single.addPage(page);
      await fs.writeFile(joinOutput(staging, `page-${index + 1}.pdf`), await single.save());
    }
    return pdfOutput(
      await finishOutput({
        result: staging,
        destination: { directory: folder, template: `${stem}{}` },
        originals: [inputFile],
        removeOriginal,
        signal,
        lines: { removing: (input) => info(`Removing original file: ${input}`) },
      }),
    );
  } catch (failure) {
    error(`Error splitting PDF ${inputFile}: ${causeText(failure)}`);
    throw RunFailure.of('Failed to split PDF: ', failure);
  } finally {
    if (staging !== undefined) await fs.remove(staging, { recursive: true }).catch(() => undefined);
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
    throw RunFailure.step(`Error processing ${path}: ${causeText(failure)}`);
  }
}

/**
 * One document with the pages of `inputFiles` in order, named `fileName` in the output folder of
 * the first input. Nothing is written before every input has been read; the inputs go, when
 * asked, once the document is in place, and one that cannot be removed stops no other.
 */
export async function mergePdf(
  inputFiles: readonly string[],
  outputFolder: string,
  fileName: string,
  removeOriginal: boolean,
  signal?: AbortSignal,
): Promise<PdfOutput> {
  const [first] = inputFiles;
  if (first === undefined) throw RunFailure.of('No PDF files provided for merging');
  const jobId = newJobId();
  try {
    info(`Starting PDF merge process for ${inputFiles.length} files`);
    const folder = await getOutputDir(outputFolder, first);
    const template = `${fileName}{}.pdf`;
    info(`Output path: ${joinOutput(folder, await generateUniqueName(template, folder))}`);
    const merged = await PDFDocument.create();
    for (const path of inputFiles) await appendAll(merged, path);
    info(`Saving merged PDF with ${merged.getPageCount()} total pages`);
    const temp = await jobTempFile(jobId, `${fileName}.pdf`);
    await fs.writeFile(temp, await merged.save());
    const finished = await finishOutput({
      result: temp,
      destination: { directory: folder, template },
      originals: inputFiles,
      removeOriginal,
      signal,
      lines: {
        placed: (path) => {
          info(`Successfully saved merged PDF to ${path}`);
          if (removeOriginal) info('Removing original files');
        },
        removed: (path) => info(`Removed original file: ${path}`),
      },
    });
    return pdfOutput(finished);
  } catch (failure) {
    error(`PDF merge failed: ${causeText(failure)}`);
    throw RunFailure.of('Failed to merge PDF files: ', failure);
  } finally {
    await removeJobFiles(jobId);
  }
}
