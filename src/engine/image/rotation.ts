// Baking an EXIF orientation into an upright copy, so converters that ignore the tag still
// write the picture the right way up.
import { orientation as readOrientation } from 'exifr';
import { fs } from '../../framework';
import { error, info, warn } from '../../common/log';
import { jobTempFile, newJobId } from '../output/jobFiles';
import { causeText } from '../failure';
import { canvasToBlob, loadImage } from './pictures';

/** Runs `step`; a failure is logged with `logged` and thrown as `thrown`, each with its cause. */
async function step<T>(run: () => Promise<T> | T, logged: string, thrown: string): Promise<T> {
  try {
    return await run();
  } catch (failure) {
    error(`${logged}${causeText(failure)}`);
    throw new Error(`${thrown}${causeText(failure)}`);
  }
}

async function orientationOf(bytes: Uint8Array): Promise<number | undefined> {
  try {
    return await readOrientation(bytes);
  } catch (failure) {
    warn(`Failed to read EXIF orientation: ${causeText(failure)}`);
    return undefined;
  }
}

/**
 * The path of the image to read: `src` itself when it carries no orientation tag, else an
 * upright PNG copy in the temporary folder named after the input (the job's private part
 * first). The copy carries no metadata.
 */
export async function bakeRotation(src: string, jobId = newJobId()): Promise<string> {
  if (src === '') throw new Error('Image source is required');
  info(`Starting rotation baking for image: ${src}`);
  let canvas: HTMLCanvasElement;
  let target: string;
  try {
    const bytes = await step(
      () => fs.readFile(src),
      'Failed to read image file: ',
      'Could not read image file: ',
    );
    const tag = await orientationOf(bytes);
    info(`EXIF orientation detected: ${tag ?? 'none'}`);
    if (!tag) {
      info('No rotation needed - returning original image');
      return src;
    }
    const image = await step(
      () => loadImage(src),
      'Failed to load image: ',
      'Image loading failed: ',
    );
    info(`Image loaded successfully - dimensions: ${image.width}x${image.height}`);
    canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    if (context === null) throw new Error('Failed to get canvas context');
    await step(
      () => context.drawImage(image, 0, 0, image.width, image.height),
      'Failed to draw image to canvas: ',
      'Canvas drawing failed: ',
    );
    const name = src.slice(src.lastIndexOf('/') + 1);
    if (name === '') throw new Error('Invalid image source path');
    target = await step(
      () => jobTempFile(jobId, name),
      'Failed to create temp file: ',
      'Temp file creation failed: ',
    );
  } catch (failure) {
    error(`Image rotation baking failed: ${causeText(failure)}`);
    throw failure;
  }
  const blob = await canvasToBlob(canvas);
  await step(
    async () => fs.writeFile(target, new Uint8Array(await blob.arrayBuffer())),
    'Failed to save processed image: ',
    'Failed to save processed image: ',
  );
  info(`Successfully saved processed image to: ${target}`);
  return target;
}
