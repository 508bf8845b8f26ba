// Conversion to every other format with ImageMagick; the system converter makes a readable copy
// once when ImageMagick fails.
import { fs } from '../../framework';
import { error, info } from '../../common/log';
import { LOGGED_FOLDER, loggedPath } from '../../common/logPaths';
import { getPathComponents, getTemplate } from '../../common/paths';
import { RunFailure } from '../failure';
import { finishOutput } from '../output/finish';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { runProgram } from '../run';
import { commandLine, literalPercent } from '../toolArgs';
import { checkPicture } from './check';
import { plainInput } from './plainInput';
import { imageResult } from './result';
import { getResizeArgs, wantsResize } from './resize';
import type { ImageConvertOptions, ImageSize, ImageTransformResult } from './types';

const ICON_SIZES = 'icon:auto-resize=256,128,64,48,32,16';

/** Formats without transparency: what was transparent is laid on white, never left black. */
const OPAQUE_FORMATS = new Set(['jpg', 'jpeg', 'ppm']);
const ON_WHITE = ['-background', 'white', '-alpha', 'remove'];

/** The largest icon size: a picture of unknown size is fitted into it. */
const LARGEST_ICON = 256;

/**
 * The picture centred on a transparent square as wide as its long side, so the icon sizes scale
 * it whole instead of stretching it; without a known size, fitted into the largest icon first.
 */
function squareCanvas(seen: ImageSize | undefined): string[] {
  const side = seen === undefined ? LARGEST_ICON : Math.max(seen.width, seen.height);
  const fit = seen === undefined ? ['-resize', `${LARGEST_ICON}x${LARGEST_ICON}`] : [];
  return [...fit, '-background', 'none', '-gravity', 'center', '-extent', `${side}x${side}`];
}

interface Attempt {
  readonly file: string;
  readonly options: ImageConvertOptions;
  readonly jobId: string;
  /** The input under a name ImageMagick reads as it stands. */
  readonly source: string;
  /** What ImageMagick reads: the source, or the fallback copy on the second attempt. */
  readonly readFrom: string;
  readonly isRetry: boolean;
  /** The size as seen (orientation applied), when the header tells it. */
  readonly seen?: ImageSize;
}

/** Whether a failed run may be tried again on a copy: it ran, and was not stopped. */
const ranAndFailed = (failure: unknown): failure is RunFailure =>
  failure instanceof RunFailure && failure.kind !== 'start' && failure.kind !== 'cancelled';

/** The system converter's copy of `file` in `format`; false when it could not make one. */
async function fallbackCopy(
  file: string,
  format: string,
  copy: string,
  signal?: AbortSignal,
): Promise<boolean> {
  try {
    await runProgram('sips', ['-s', 'format', format, file, '--out', copy], { signal });
    return true;
  } catch (failure) {
    // A stop ends the call; a refused start (a format the converter does not write) makes no
    // copy, like a failed run: ImageMagick's own failure then says what went wrong.
    if (failure instanceof RunFailure && failure.kind === 'cancelled') throw failure;
    return false;
  }
}

async function attempt(run: Attempt): Promise<ImageTransformResult> {
  const { file, options, jobId } = run;
  const { format } = options;
  info('Starting image conversion');
  info(`Input file: ${loggedPath(file)}, Target format: ${format}`);
  const folder = await getOutputDir(options.outputFolder, file);
  if (folder === '') throw RunFailure.step('Failed to determine output directory');
  info(`Output directory: ${LOGGED_FOLDER}`);

  const [stem, , name] = getPathComponents(file);
  const source = run.readFrom;
  const conversion = await jobTempFile(jobId, `${name}.${format}`);
  const shaping = format.includes('ico')
    ? [...squareCanvas(run.seen), '-define', ICON_SIZES]
    : [
        ...(wantsResize(options)
          ? getResizeArgs(options.resizeMethod, options.resizeMax, options.originalSize)
          : []),
        ...(OPAQUE_FORMATS.has(format) ? ON_WHITE : []),
      ];
  // The picture as it is seen: turned by its orientation, then scaled.
  const args = [
    'convert',
    source,
    '-auto-orient',
    '-colorspace',
    'sRGB',
    ...shaping,
    literalPercent(conversion),
  ];
  const hidden = new Map([
    [source, '<input>'],
    [literalPercent(conversion), '<output>'],
  ]);
  info(`Executing conversion: ${commandLine('magick', args, hidden)}`);
  try {
    // A warning on the error output counts as failing: the copy may read better.
    await runProgram('magick', args, { stderrFails: true, signal: options.signal });
  } catch (failure) {
    if (!ranAndFailed(failure)) throw failure;
    error(`ImageMagick error: ${failure.end.stderr}`);
    await fs.remove(conversion).catch(() => undefined);
    if (run.isRetry) throw failure;
    info('Retrying with sips fallback');
    const fallback = await jobTempFile(jobId, `fallback.${format}`);
    const copied = await fallbackCopy(file, format, fallback, options.signal);
    return attempt({ ...run, readFrom: copied ? fallback : run.source, isRetry: true });
  }
  info('Conversion successful');
  const finished = await finishOutput({
    result: conversion,
    destination: { directory: folder, template: getTemplate(stem, format, options) },
    originals: [file],
    removeOriginal: options.removeOriginal,
    signal: options.signal,
    lines: {
      placed: (path) => info(`Output file path: ${loggedPath(path)}`),
      removing: () => info('Removing original file'),
    },
  });
  info(`Final file size: ${finished.size} bytes`);
  return imageResult(finished);
}

/**
 * `file` converted to `options.format` in sRGB (ICO: six icon sizes, never scaled), named by
 * the shared template in the output folder. When ImageMagick fails, it reads the system
 * converter's copy once more; a second failure fails the call with its error output.
 */
export async function convertImageTo(
  file: string,
  options: ImageConvertOptions,
): Promise<ImageTransformResult> {
  const jobId = newJobId();
  try {
    const header = await checkPicture(file);
    const source = await plainInput(file, jobId);
    const seen = header === undefined ? undefined : { width: header.width, height: header.height };
    return await attempt({ file, options, jobId, source, readFrom: source, isRetry: false, seen });
  } catch (failure) {
    const failed = RunFailure.of(`Failed to convert image to ${options.format}: `, failure);
    error(failed.message);
    throw failed;
  } finally {
    await removeJobFiles(jobId);
  }
}
