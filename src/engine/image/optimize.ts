// Optimization that keeps the format: pngquant for PNG, jpegoptim for JPEG, ImageMagick for
// the rest; ImageMagick scales first when asked.
import { fs } from '../../framework';
import { error, info } from '../../common/log';
import { loggedPath } from '../../common/logPaths';
import { getPathComponents, getTemplate } from '../../common/paths';
import { causeText, RunFailure } from '../failure';
import { classified, outputProblem } from '../failureSentence';
import { finishOutput } from '../output/finish';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { runProgram } from '../run';
import { literalPercent } from '../toolArgs';
import { checkPicture } from './check';
import { plainInput } from './plainInput';
import { imageResult } from './result';
import { getResizeArgs, wantsResize } from './resize';
import type { ImageOptimizeOptions, ImageTransformResult } from './types';

const QUALITY_STEP = 5;

/** pngquant's exit code when the result would fall below the minimum quality. */
const QUALITY_TOO_LOW = 99;

/** Scales `file` into the resized file, which keeps the input's format. */
export async function handleResize(
  file: string,
  resized: string,
  options: ImageOptimizeOptions,
): Promise<void> {
  const resize = getResizeArgs(options.resizeMethod, options.resizeMax, options.originalSize);
  info(`Resizing with args: ${resize.join(' ')}`);
  try {
    // Scaled as it is seen: the sizes of the resize methods are the seen ones.
    await runProgram('magick', [file, '-auto-orient', ...resize, literalPercent(resized)], {
      signal: options.signal,
    });
  } catch (failure) {
    error(`Resize operation failed: ${causeText(failure)}`);
    throw RunFailure.step(`Failed to resize image: ${causeText(failure)}`, failure);
  }
  info('Resize completed successfully');
}

/**
 * pngquant from `quality` down in steps of 5 while it answers that the quality cannot be
 * reached (exit status 99); any other failure ends at once.
 */
export async function optimizePng(
  source: string,
  output: string,
  quality: number,
  signal?: AbortSignal,
): Promise<void> {
  for (let q = quality; q > 0; ) {
    info(`Optimizing PNG with quality: ${q}`);
    try {
      await runProgram('pngquant', [`--quality=${q}-100`, '-o', output, source], { signal });
      return;
    } catch (failure) {
      if (!(failure instanceof RunFailure && failure.code === QUALITY_TOO_LOW)) throw failure;
      q -= QUALITY_STEP;
      info(`Reducing quality to ${q} and retrying`);
    }
  }
  throw RunFailure.step('PNG optimization failed after multiple attempts');
}

/** jpegoptim rewrites `working` in place at most at `quality`. */
export async function optimizeJpeg(
  working: string,
  quality: number,
  signal?: AbortSignal,
): Promise<void> {
  try {
    await runProgram('jpegoptim', [`--max=${quality}`, working], { signal });
  } catch (failure) {
    throw RunFailure.step(`JPEG optimization failed: ${causeText(failure)}`, failure);
  }
}

/** Any other format re-encoded by ImageMagick at `quality` in sRGB. */
export async function optimizeOther(
  source: string,
  output: string,
  quality: number,
  signal?: AbortSignal,
): Promise<void> {
  try {
    await runProgram(
      'magick',
      [source, '-quality', String(quality), '-colorspace', 'sRGB', literalPercent(output)],
      { signal },
    );
  } catch (failure) {
    throw RunFailure.step(`Image optimization failed: ${causeText(failure)}`, failure);
  }
}

/** `file` optimized (and scaled when asked), keeping its format and extension. */
export async function optimizeImage(
  file: string,
  options: ImageOptimizeOptions,
): Promise<ImageTransformResult> {
  const jobId = newJobId();
  const { signal } = options;
  try {
    info('Starting image optimization process');
    info(`Input file: ${loggedPath(file)}`);
    await checkPicture(file);
    const folder = await getOutputDir(options.outputFolder, file);
    if (folder === '') throw RunFailure.step('Failed to determine output directory');
    const [stem, ext, name] = getPathComponents(file);
    const quality = options.quality ?? 100;

    let source = await plainInput(file, jobId);
    const plain = source;
    if (wantsResize(options)) {
      source = await jobTempFile(jobId, `${stem}.tmp`);
      await handleResize(plain, source, options);
    }
    let result = await jobTempFile(jobId, name);
    // The extension as written: "PNG" and "JPG" take ImageMagick's road.
    if (ext === 'png') {
      await optimizePng(source, result, quality, signal);
    } else if (ext === 'jpg' || ext === 'jpeg') {
      if (source === plain) await fs.copyFile(file, result);
      else result = source;
      await optimizeJpeg(result, quality, signal);
    } else {
      await optimizeOther(source, result, quality, signal);
    }

    await fs.mkdir(folder, { recursive: true }).catch((failure: unknown) => {
      throw classified(failure, outputProblem);
    });
    const finished = await finishOutput({
      result,
      destination: { directory: folder, template: getTemplate(stem, ext, options) },
      originals: [file],
      removeOriginal: options.removeOriginal,
      signal,
      lines: {
        placed: (path) => info(`Output path: ${loggedPath(path)}`),
        removing: () => info('Removing original file'),
      },
    });
    info(`Optimization complete. New size: ${finished.size} bytes`);
    return imageResult(finished);
  } catch (failure) {
    error(`Image optimization failed: ${causeText(failure)}`);
    throw RunFailure.of('Failed to optimize image: ', failure);
  } finally {
    await removeJobFiles(jobId);
  }
}
