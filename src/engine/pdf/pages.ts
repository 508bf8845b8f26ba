// Splitting and merging documents with the page's PDF library.
import { EncryptedPDFError, PDFDocument } from 'pdf-lib';
import { fs } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents } from '../../common/paths';
import { partialPath } from '../../common/tempFiles';
import { causeText, RunFailure } from '../failure';
import { classified, failureSentence, inputProblem, outputProblem } from '../failureSentence';
import { finishOutput } from '../output/finish';
import { getOutputDir, joinOutput } from '../output/folders';
import { generateUniqueName } from '../output/uniqueName';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { pdfOutput, type PdfOutput } from './types';

/**
 * The library takes almost any bytes after a PDF header and fails only later, deep inside,
 * when it looks for the pages: a document whose page tree cannot be read fails here, at once
 * and in words.
 */
function readable(doc: PDFDocument): PDFDocument {
  try {
    doc.getPageCount();
  } catch {
    throw RunFailure.problem('damaged', 'The file is not a PDF that can be read');
  }
  return doc;
}

/** The document's bytes; a file that cannot be read says why. */
const readPdf = (path: string): Promise<Uint8Array> =>
  fs.readFile(path).catch((failure: unknown) => {
    throw classified(failure, inputProblem);
  });

/** The library's refusal of `bytes` as the failure a row shows. */
function notLoaded(failure: unknown): RunFailure {
  if (failure instanceof EncryptedPDFError) {
    return RunFailure.shown('This PDF is encrypted: remove its password first.', failure.message);
  }
  return RunFailure.problem('damaged', causeText(failure));
}

/** Loads a document whatever its encryption: its structure can be read, its contents not. */
async function loadAnyPdf(path: string): Promise<PDFDocument> {
  const bytes = await readPdf(path);
  const doc = await PDFDocument.load(bytes, {
    ignoreEncryption: true,
    updateMetadata: false,
  }).catch((failure: unknown) => {
    throw notLoaded(failure);
  });
  return readable(doc);
}

/**
 * Whether the document at `path` is encrypted, read whole and loaded with the encryption left
 * alone. Fails for a file the library cannot load as a PDF.
 */
export const isEncryptedPdf = async (path: string): Promise<boolean> =>
  (await loadAnyPdf(path)).isEncrypted;

/** Loads a document; an encrypted one is refused. */
async function loadPdf(path: string): Promise<PDFDocument> {
  const bytes = await readPdf(path);
  const doc = await PDFDocument.load(bytes).catch((failure: unknown) => {
    throw notLoaded(failure);
  });
  return readable(doc);
}

/** A step that writes into the output folder or the temporary folder; a refusal says why. */
const writing = <T>(step: Promise<T>): Promise<T> =>
  step.catch((failure: unknown) => {
    throw classified(failure, outputProblem);
  });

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
    await writing(fs.mkdir(staging));
    for (let index = 0; index < count; index++) {
      const single = await PDFDocument.create();
      const [page] = await single.copyPages(source, [index]);
      if (page !== undefined) single.addPage(page);
      await writing(
        fs.writeFile(joinOutput(staging, `page-${index + 1}.pdf`), await single.save()),
      );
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

const isPlainName = (name: string): boolean =>
  name !== '' && name !== '.' && name !== '..' && !name.includes('/') && !name.includes('\0');

/**
 * Adds the pages of `path`. A merge's failure shows in one box for all its files: its sentence
 * names the file it is about.
 */
async function appendAll(merged: PDFDocument, path: string): Promise<void> {
  info(`Processing file: ${path}`);
  try {
    const doc = await loadPdf(path);
    info(`PDF file ${path} has ${doc.getPageCount()} pages`);
    for (const page of await merged.copyPages(doc, doc.getPageIndices())) merged.addPage(page);
  } catch (thrown) {
    const failure = RunFailure.from(thrown);
    error(`Failed to process PDF file ${path}: ${causeText(failure)}`);
    const name = path.slice(path.lastIndexOf('/') + 1);
    throw RunFailure.shown(
      `${name}: ${failureSentence(failure, 'a PDF')}`,
      `Error processing ${path}: ${causeText(failure)}`,
    );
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
    // The name is one name in the output folder: never a path into another folder.
    if (!isPlainName(fileName)) {
      throw RunFailure.shown(
        'The file name cannot contain "/" or be "." or "..": choose another name.',
        `Invalid file name: ${JSON.stringify(fileName)}`,
      );
    }
    info(`Starting PDF merge process for ${inputFiles.length} files`);
    const folder = await getOutputDir(outputFolder, first);
    const template = `${fileName}{}.pdf`;
    info(`Output path: ${joinOutput(folder, await generateUniqueName(template, folder))}`);
    const merged = await PDFDocument.create();
    for (const path of inputFiles) await appendAll(merged, path);
    info(`Saving merged PDF with ${merged.getPageCount()} total pages`);
    const temp = await writing(jobTempFile(jobId, `${fileName}.pdf`));
    await writing(fs.writeFile(temp, await merged.save()));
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
