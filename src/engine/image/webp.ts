// WebP conversion with cwebp; ImageMagick scales first when asked.
import { error, info } from '../../common/log';
import { loggedPath } from '../../common/logPaths';
import { getPathComponents } from '../../common/paths';
import { causeText, RunFailure } from '../failure';
import { finishOutput } from '../output/finish';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { hasProgram, programPath } from '../programs';
import { runProgram } from '../run';
import { literalPercent } from '../toolArgs';
import { turnJpegLosslessly, turnOf } from './orientation';
import { checkPicture } from './check';
import { plainInput } from './plainInput';
import { imageResult } from './result';
import { getResizeArgs, wantsResize } from './resize';
import type { ImageTransformResult, ResizableImageTransformOptions } from './types';

/** ImageMagick scales `file` as it is seen into a WebP intermediate, which cwebp reads. */
async function resizeToWebp(
  file: string,
  name: string,
  options: ResizableImageTransformOptions,
  jobId: string,
): Promise<string> {
  info(
    `Resizing image to ${options.resizeMax}x${options.resizeMax} using method: ${options.resizeMethod}`,
  );
  const intermediate = await jobTempFile(jobId, `${name}.webp`);
  try {
    const resize = getResizeArgs(options.resizeMethod, options.resizeMax, options.originalSize);
    await runProgram('magick', [file, '-auto-orient', ...resize, literalPercent(intermediate)], {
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
 * What cwebp reads: the picture as it is seen. cwebp ignores the orientation tag, so a turned
 * JPEG is turned losslessly first, and any other turned picture is turned by ImageMagick into
 * a lossless intermediate of the job.
 */
async function uprightSource(
  file: string,
  name: string,
  jobId: string,
  signal?: AbortSignal,
): Promise<string> {
  const { orientation, format } = await turnOf(file);
  info(`Picture orientation: ${orientation}`);
  if (orientation === 1) return file;
  if (format === 'jpeg') {
    const turned = await turnJpegLosslessly(file, orientation, jobId, name, signal);
    if (turned !== undefined) return turned;
  }
  const upright = await jobTempFile(jobId, `${name}.upright.png`);
  await runProgram('magick', [file, '-auto-orient', literalPercent(upright)], { signal });
  return upright;
}

/**
 * `file` (a picture cwebp reads) as WebP under the stem, the enabled suffix and ".webp" in the
 * output folder. The finished file takes its name in one step, so a failed run leaves nothing
 * under it.
 */
export async function convertToWebP(
  file: string,
  options: ResizableImageTransformOptions,
): Promise<ImageTransformResult> {
  const jobId = newJobId();
  try {
    info(`Starting WebP conversion for file: ${loggedPath(file)}`);
    info('Starting WebP conversion');
    info(`Input file: ${loggedPath(file)}`);
    if (!(await hasProgram('cwebp'))) {
      throw RunFailure.step(`cwebp binary not found at path: ${await programPath('cwebp')}`);
    }

    await checkPicture(file);
    const [stem, , name] = getPathComponents(file);
    const folder = await getOutputDir(options.outputFolder, file);
    const suffix = options.suffix.enabled ? options.suffix.value : '';

    const plain = await plainInput(file, jobId);
    const source = wantsResize(options)
      ? await resizeToWebp(plain, name, options, jobId)
      : await uprightSource(plain, name, jobId, options.signal);
    // cwebp writes a private file; the finished picture takes its name in one step.
    const encoded = await jobTempFile(jobId, `${name}.cwebp.webp`);
    await runProgram('cwebp', [source, '-short', '-o', encoded], { signal: options.signal });
    const finished = await finishOutput({
      result: encoded,
      destination: { directory: folder, template: `${stem}${suffix}{}.webp` },
      originals: [file],
      removeOriginal: options.removeOriginal,
      signal: options.signal,
      lines: {
        placed: (path) => info(`Output file path: ${loggedPath(path)}`),
        removing: (original) => info(`Removing original file: ${loggedPath(original)}`),
      },
    });
    info(`WebP conversion completed. New size: ${finished.size} bytes`);
    return imageResult(finished);
  } catch (failure) {
    error(`WebP conversion failed: ${causeText(failure)}`);
    throw RunFailure.of('Failed to convert image to WebP: ', failure);
  } finally {
    await removeJobFiles(jobId);
  }
}
