// Conversion to every other format with ImageMagick; the system converter makes a readable copy
// once when ImageMagick fails.
import { fs } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents, getTemplate } from '../../common/paths';
import { RunFailure } from '../failure';
import { finishOutput } from '../output/finish';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { runProgram } from '../run';
import { commandLine, literalPercent } from '../toolArgs';
import { imageResult } from './result';
import { getResizeArgs, wantsResize } from './resize';
import type { ImageConvertOptions, ImageTransformResult } from './types';

const ICON_SIZES = 'icon:auto-resize=256,128,64,48,32,16';

interface Attempt {
  readonly file: string;
  readonly options: ImageConvertOptions;
  readonly jobId: string;
  /** What ImageMagick reads: the input, or the fallback copy on the second attempt. */
  readonly readFrom: string;
  readonly isRetry: boolean;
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
    // A refused start (a format the converter does not write) fails the call.
    if (!ranAndFailed(failure)) throw failure;
    return false;
  }
}

async function attempt(run: Attempt): Promise<ImageTransformResult> {
  const { file, options, jobId } = run;
  const { format } = options;
  info('Starting image conversion');
  info(`Input file: ${file}, Target format: ${format}`);
  const folder = await getOutputDir(options.outputFolder, file);
  if (folder === '') throw RunFailure.step('Failed to determine output directory');
  info(`Output directory: ${folder}`);

  const [stem, , name] = getPathComponents(file);
  const source = run.readFrom;
  const conversion = await jobTempFile(jobId, `${name}.${format}`);
  const shaping = format.includes('ico')
    ? ['-define', ICON_SIZES]
    : wantsResize(options)
      ? getResizeArgs(options.resizeMethod, options.resizeMax, options.originalSize)
      : [];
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
    return attempt({ ...run, readFrom: copied ? fallback : file, isRetry: true });
  }
  info('Conversion successful');
  const finished = await finishOutput({
    result: conversion,
    destination: { directory: folder, template: getTemplate(stem, format, options) },
    originals: [file],
    removeOriginal: options.removeOriginal,
    signal: options.signal,
    lines: {
      placed: (path) => info(`Output file path: ${path}`),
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
    return await attempt({ file, options, jobId, readFrom: file, isRetry: false });
  } catch (failure) {
    const failed = RunFailure.of(`Failed to convert image to ${options.format}: `, failure);
    error(failed.message);
    throw failed;
  } finally {
    await removeJobFiles(jobId);
  }
}
