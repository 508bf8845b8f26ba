// WebP conversion with cwebp; ImageMagick scales first when asked.
import { commands, fs } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents } from '../../common/paths';
import { moveFile } from '../../common/tempFiles';
import { getOutputDir, joinOutput } from '../output/folders';
import { releaseReservation, reserveUniqueName } from '../output/uniqueName';
import { jobTempFile, newJobId } from '../output/jobFiles';
import { cwebpPath } from '../programs';
import { causeText, literalPercent } from '../toolArgs';
import { runMagick } from './magick';
import { getFileSize } from './pictures';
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
    await runMagick([baked, ...resize, literalPercent(intermediate)]);
  } catch (failure) {
    error(`Failed to resize image: ${causeText(failure)}`);
    throw new Error(`Image resize failed: ${causeText(failure)}`);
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
  let output: string | undefined;
  let intermediate: string | undefined;
  let written = false;
  try {
    info(`Starting WebP conversion for file: ${file}`);
    info('Starting WebP conversion');
    info(`Input file: ${file}`);
    const cwebp = await cwebpPath();
    if (!(await fs.exists(cwebp))) throw new Error(`cwebp binary not found at path: ${cwebp}`);

    const [stem, , name] = getPathComponents(file);
    const folder = await getOutputDir(options.outputFolder, file);
    const suffix = options.suffix.enabled ? options.suffix.value : '';
    output = joinOutput(folder, await reserveUniqueName(`${stem}${suffix}{}.webp`, folder));
    info(`Output file path: ${output}`);

    const baked = await bakeRotation(file, jobId);
    let source = baked;
    if (wantsResize(options)) {
      intermediate = await resizeToWebp(baked, name, options, jobId);
      source = intermediate;
    }
    // cwebp writes a private file; the finished picture takes the held name in one step.
    const encoded = await jobTempFile(jobId, `${name}.cwebp.webp`);
    try {
      await commands.runBin(cwebp, [source, '-short', '-o', encoded]);
      await moveFile(encoded, output);
    } finally {
      await fs.remove(encoded).catch(() => undefined);
    }
    written = true;

    if (options.removeOriginal) {
      info(`Removing original file: ${file}`);
      await fs.remove(file);
    }
    const newSize = await getFileSize(output);
    info(`WebP conversion completed. New size: ${newSize} bytes`);
    return { newPath: output, newSize };
  } catch (failure) {
    if (output !== undefined && !written) await releaseReservation(output);
    error(`WebP conversion failed: ${causeText(failure)}`);
    throw `Failed to convert image to WebP: ${causeText(failure)}`;
  } finally {
    if (intermediate !== undefined) await fs.remove(intermediate).catch(() => undefined);
  }
}
