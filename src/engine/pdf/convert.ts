// Every page of a PDF as an image, or the whole document as HTML, with the xpdf tools.
import { fs } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents } from '../../common/paths';
import { partialPath } from '../../common/tempFiles';
import { causeText, RunFailure } from '../failure';
import { classified, outputProblem } from '../failureSentence';
import { finishOutput } from '../output/finish';
import { getOutputDir, joinOutput } from '../output/folders';
import { runProgram } from '../run';
import { pdfOutput, type PdfOutput } from './types';

export interface PdfConvertOptions {
  outputFolder: string;
  removeOriginal: boolean;
  format: 'jpg' | 'png' | 'html';
  signal?: AbortSignal;
}

const PROGRAMS = { png: 'pdftopng', jpg: 'pdftoppm', html: 'pdftohtml' } as const;

/**
 * A program that ends well but writes nothing (a help text, a document without pages) has
 * not converted anything: that is a failure, never an empty folder counted as done.
 */
async function ensurePages(folder: string, ending: string): Promise<void> {
  const entries = await fs.readDir(folder).catch(() => []);
  if (!entries.some((entry) => entry.isFile && entry.name.endsWith(ending))) {
    throw RunFailure.problem('empty', 'The conversion produced no pages');
  }
}

/** Every PPM page of `folder` as JPEG, all at once; a page goes once its JPEG is written. */
async function pagesToJpeg(folder: string, signal?: AbortSignal): Promise<void> {
  const entries = (await fs.readDir(folder)).filter(
    (entry) => entry.isFile && entry.name.endsWith('.ppm'),
  );
  await Promise.all(
    entries.map(async (entry) => {
      const page = joinOutput(folder, entry.name);
      const jpeg = page.replace(/\.ppm$/, '.jpg');
      await runProgram('sips', ['-s', 'format', 'jpeg', page, '--out', jpeg], { signal });
      await fs.remove(page);
    }),
  );
}

/**
 * A new folder named after the input's stem in the output folder, holding the page images or
 * the HTML pages. The pages are made in a private folder in the output folder, which takes the
 * first free name whole once every page is there: a failure leaves nothing behind.
 */
export async function convertPdfTo(file: string, options: PdfConvertOptions): Promise<PdfOutput> {
  const { format, signal } = options;
  info(`Converting PDF to ${format}: ${file}`);
  const [stem] = getPathComponents(file);
  const folder = await getOutputDir(options.outputFolder, file);
  // The pages are named after the stem, whatever name the folder takes at the end.
  const name = stem;
  const staging = partialPath(joinOutput(folder, name));
  try {
    await fs.mkdir(staging).catch((failure: unknown) => {
      throw classified(failure, outputProblem);
    });
    // The root of the page names (the folder of pdftohtml) as an absolute path: a bare name
    // such as "-h" would be read as an option, and the program would write nothing at all.
    await runProgram(PROGRAMS[format], [file, joinOutput(staging, name)], {
      cwd: staging,
      signal,
    });
    // pdftohtml makes the folder it is given; the image tools write their pages where they run.
    const result = format === 'html' ? joinOutput(staging, name) : staging;
    await ensurePages(result, format === 'png' ? '.png' : format === 'jpg' ? '.ppm' : '');
    if (format === 'jpg') await pagesToJpeg(staging, signal);
    const finished = await finishOutput({
      result,
      destination: { directory: folder, template: `${stem}{}` },
      originals: [file],
      removeOriginal: options.removeOriginal,
      signal,
      lines: { removing: (input) => info(`Removing original file: ${input}`) },
    });
    info(
      `Successfully converted PDF to ${format}: ${finished.path.slice(finished.path.lastIndexOf('/') + 1)}`,
    );
    return pdfOutput(finished);
  } catch (failure) {
    error(`Error converting PDF ${file}: ${causeText(failure)}`);
    throw RunFailure.of(`Failed to convert PDF to ${format}: `, failure);
  } finally {
    await fs.remove(staging, { recursive: true }).catch(() => undefined);
  }
}
