// WebP conversion with cwebp; ImageMagick scales first when asked.
import { error, info } from '../../common/log';
import { getPathComponents } from '../../common/paths';
import { causeText, RunFailure } from '../failure';
import { finishOutput } from '../output/finish';
import { holdOutput, releaseHeld } from '../output/uniqueName';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { hasProgram, programPath } from '../programs';
import { runProgram } from '../run';
import { literalPercent } from '../toolArgs';
import { imageResult } from './result';
import { getResizeArgs, wantsResize } from './resize';
import { bakeRotation } from './rotation';
import type { ImageTransformResult, ResizableImageTransformOptions } from './types';

async function resizeToWebp(
  baked: string,
  file: string,
  options: ResizableImageTransformOptions,
  jobId: string,
): Promise<string> {
  info(
    `Resizing image to ${options.resizeMax}x${options.resizeMax} using method: ${options.resizeMethod}`,
  );
  const intermediate = await jobTempFile(jobId, `${file}.webp`);
  try {
    const resize = getResizeArgs(options.resizeMethod, options.resizeMax, options.originalSize);
    await runProgram('magick', [baked, ...resize, literalPercent(intermediate)], {
      signal: options.signal,
    });
  } catch (failure) {
    error(`Failed to resize image: ${causeText(failure)}`);
    throw RunFailure.step(`Image resize failed: ${causeText(failure)}`, failure);
  }
  info('Resize completed successfully');
  return intermediate;
}

/**
 * `file` (a picture cwebp reads) as WebP under the stem, the enabled suffix and ".webp" in the
 * output folder. The name is held from the start and the finished file takes it in one step,
 * so a failed run leaves nothing under it.
 */
export async function convertToWebP(
  file: string,
  options: ResizableImageTransformOptions,
): Promise<ImageTransformResult> {
  const jobId = newJobId();
  let held: string | undefined;
  try {
    info(`Starting WebP conversion for file: ${file}`);
    info('Starting WebP conversion');
    info(`Input file: ${file}`);
    if (!(await hasProgram('cwebp'))) {
      throw RunFailure.step(`cwebp binary not found at path: ${await programPath('cwebp')}`);
    }

    const [stem, , name] = getPathComponents(file);
    const folder = await getOutputDir(options.outputFolder, file);
    const suffix = options.suffix.enabled ? options.suffix.value : '';
    held = await holdOutput(folder, `${stem}${suffix}{}.webp`);
    info(`Output file path: ${held}`);

    const baked = await bakeRotation(file, jobId);
    const source = wantsResize(options) ? await resizeToWebp(baked, name, options, jobId) : baked;
    // cwebp writes a private file; the finished picture takes the held name in one step.
    const encoded = await jobTempFile(jobId, `${name}.cwebp.webp`);
    await runProgram('cwebp', [source, '-short', '-o', encoded], { signal: options.signal });
    const finished = await finishOutput({
      result: encoded,
      destination: { held },
      originals: [file],
      removeOriginal: options.removeOriginal,
      signal: options.signal,
      lines: { removing: (original) => info(`Removing original file: ${original}`) },
    });
    held = undefined;
    info(`WebP conversion completed. New size: ${finished.size} bytes`);
    return imageResult(finished);
  } catch (failure) {
    if (held !== undefined) await releaseHeld(held);
    error(`WebP conversion failed: ${causeText(failure)}`);
    throw RunFailure.of('Failed to convert image to WebP: ', failure);
  } finally {
    await removeJobFiles(jobId);
  }
}
