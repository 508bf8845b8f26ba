// Optimization that keeps the format: pngquant for PNG, jpegoptim for JPEG, ImageMagick for
// the rest; ImageMagick scales first when asked.
import { commands, fs } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents, getTemplate } from '../../common/paths';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId } from '../output/jobFiles';
import { JPEGOPTIM, libraryPath, PNGQUANT } from '../programs';
import { causeText, literalPercent } from '../toolArgs';
import { finishImage } from './finish';
import { runMagick } from './magick';
import { getResizeArgs, wantsResize } from './resize';
import type { ImageOptimizeOptions, ImageTransformResult } from './types';

const QUALITY_STEP = 5;

/** Scales `file` into the resized file, which keeps the input's format. */
export async function handleResize(
  file: string,
  resized: string,
  options: ImageOptimizeOptions,
): Promise<void> {
  const resize = getResizeArgs(options.resizeMethod, options.resizeMax, options.originalSize);
  info(`Resizing with args: ${resize.join(' ')}`);
  try {
    await runMagick([file, ...resize, literalPercent(resized)]);
  } catch (failure) {
    error(`Resize operation failed: ${causeText(failure)}`);
    throw new Error(`Failed to resize image: ${causeText(failure)}`);
  }
  info('Resize completed successfully');
}

/**
 * pngquant from `quality` down in steps of 5 while it answers that the quality cannot be
 * reached (exit status 99); any other failure ends at once.
 */
export async function optimizePng(source: string, output: string, quality: number): Promise<void> {
  const pngquant = await libraryPath(PNGQUANT);
  for (let q = quality; q > 0; ) {
    info(`Optimizing PNG with quality: ${q}`);
    try {
      await commands.runBin(pngquant, [`--quality=${q}-100`, '-o', output, source]);
      return;
    } catch (failure) {
      if (!causeText(failure).includes('exit status: 99')) throw failure;
      q -= QUALITY_STEP;
      info(`Reducing quality to ${q} and retrying`);
    }
  }
  throw new Error('PNG optimization failed after multiple attempts');
}

/** jpegoptim rewrites `working` in place at most at `quality`. */
export async function optimizeJpeg(working: string, quality: number): Promise<void> {
  try {
    await commands.runBin(await libraryPath(JPEGOPTIM), [`--max=${quality}`, working]);
  } catch (failure) {
    throw new Error(`JPEG optimization failed: ${causeText(failure)}`);
  }
}

/** Any other format re-encoded by ImageMagick at `quality` in sRGB. */
export async function optimizeOther(
  source: string,
  output: string,
  quality: number,
): Promise<void> {
  try {
    await runMagick([
      source,
      '-quality',
      String(quality),
      '-colorspace',
      'sRGB',
      literalPercent(output),
    ]);
  } catch (failure) {
    throw new Error(`Image optimization failed: ${causeText(failure)}`);
  }
}

/** `file` optimized (and scaled when asked), keeping its format and extension. */
export async function optimizeImage(
  file: string,
  options: ImageOptimizeOptions,
): Promise<ImageTransformResult> {
  const jobId = newJobId();
  const temporary: string[] = [];
  try {
    info('Starting image optimization process');
    info(`Input file: ${file}`);
    const folder = await getOutputDir(options.outputFolder, file);
    if (folder === '') throw new Error('Failed to determine output directory');
    const [stem, ext, name] = getPathComponents(file);
    const quality = options.quality ?? 100;

    let source = file;
    if (wantsResize(options)) {
      source = await jobTempFile(jobId, `${stem}.tmp`);
      temporary.push(source);
      await handleResize(file, source, options);
    }
    let result = await jobTempFile(jobId, name);
    temporary.push(result);
    // The extension as written: "PNG" and "JPG" take ImageMagick's road.
    if (ext === 'png') {
      await optimizePng(source, result, quality);
    } else if (ext === 'jpg' || ext === 'jpeg') {
      if (source === file) await fs.copyFile(file, result);
      else result = source;
      await optimizeJpeg(result, quality);
    } else {
      await optimizeOther(source, result, quality);
    }

    await fs.mkdir(folder, { recursive: true });
    const finished = await finishImage(
      result,
      folder,
      getTemplate(stem, ext, options),
      file,
      options.removeOriginal,
      (path) => info(`Output path: ${path}`),
    );
    info(`Optimization complete. New size: ${finished.newSize} bytes`);
    return finished;
  } catch (failure) {
    error(`Image optimization failed: ${causeText(failure)}`);
    throw `Failed to optimize image: ${causeText(failure)}`;
  } finally {
    await Promise.allSettled(temporary.map((path) => fs.remove(path)));
  }
}
