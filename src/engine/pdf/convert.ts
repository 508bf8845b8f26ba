// Every page of a PDF as an image, or the whole document as HTML, with the xpdf tools.
import { Command, fs, type ChildProcess } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents } from '../../common/paths';
import { partialPath } from '../../common/tempFiles';
import { getOutputDir, joinOutput } from '../output/folders';
import { releaseReservation, reserveUniqueName } from '../output/uniqueName';
import { runFailure } from '../image/magick';
import { causeText } from '../toolArgs';
import { PROGRAM } from '../programs';

export interface PdfConvertOptions {
  outputFolder: string;
  removeOriginal: boolean;
  format: 'jpg' | 'png' | 'html';
}

const PROGRAMS = { png: PROGRAM.pdftopng, jpg: PROGRAM.pdftoppm, html: PROGRAM.pdftohtml } as const;

function succeeded(run: ChildProcess): void {
  const failure = runFailure(run);
  if (failure !== undefined) throw new Error(failure);
}

/** Every PPM page of `folder` as JPEG, all at once; a page goes once its JPEG is written. */
async function pagesToJpeg(folder: string): Promise<void> {
  const entries = (await fs.readDir(folder)).filter(
    (entry) => entry.isFile && entry.name.endsWith('.ppm'),
  );
  await Promise.all(
    entries.map(async (entry) => {
      const page = joinOutput(folder, entry.name);
      const jpeg = page.replace(/\.ppm$/, '.jpg');
      succeeded(
        await Command.create(PROGRAM.sips, ['-s', 'format', 'jpeg', page, '--out', jpeg]).execute(),
      );
      await fs.remove(page);
    }),
  );
}

/**
 * The path of a new folder named after the input's stem in the output folder, holding the page
 * images or the HTML pages; nothing when a tool run failed (logged). Failures while naming and
 * making the folder reject.
 */
export async function convertPdfTo(
  file: string,
  options: PdfConvertOptions,
): Promise<string | undefined> {
  const { format } = options;
  info(`Converting PDF to ${format}: ${file}`);
  const program = PROGRAMS[format];
  const [stem] = getPathComponents(file);
  const folder = await getOutputDir(options.outputFolder, file);
  const name = await reserveUniqueName(`${stem}{}`, folder, { folder: true });
  const target = joinOutput(folder, name);
  // pdftohtml makes its folder itself: it works in a private folder beside the reserved one,
  // and what it made takes the reserved name in one rename.
  let staging: string | undefined;
  try {
    if (format === 'html') {
      staging = partialPath(target);
      await fs.mkdir(staging);
    }
  } catch (failure) {
    await releaseReservation(target);
    throw failure;
  }
  try {
    const cwd = staging ?? target;
    succeeded(await Command.create(program, [file, name], { cwd }).execute());
    if (staging !== undefined) await fs.rename(joinOutput(staging, name), target);
    if (format === 'jpg') await pagesToJpeg(target);
    if (options.removeOriginal) {
      info(`Removing original file: ${file}`);
      await fs.remove(file);
    }
    info(`Successfully converted PDF to ${format}: ${name}`);
    return target;
  } catch (failure) {
    error(`Error converting PDF ${file}: ${causeText(failure)}`);
    if (staging !== undefined) await releaseReservation(target);
    return undefined;
  } finally {
    if (staging !== undefined) await fs.remove(staging, { recursive: true }).catch(() => undefined);
  }
}
