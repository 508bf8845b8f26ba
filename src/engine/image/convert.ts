// Conversion to every other format with ImageMagick; the system converter makes a readable copy
// once when ImageMagick fails.
import { fs } from '../../framework';
import { error, info } from '../../common/log';
import { getPathComponents, getTemplate } from '../../common/paths';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId } from '../output/jobFiles';
import { causeText, commandLine, literalPercent } from '../toolArgs';
import { finishImage } from './finish';
import { executeMagick, executeSips, runFailure } from './magick';
import { getResizeArgs, wantsResize } from './resize';
import { bakeRotation } from './rotation';
import type { ImageConvertOptions, ImageTransformResult } from './types';

const ICON_SIZES = 'icon:auto-resize=256,128,64,48,32,16';

/** Inputs read as they are: the page's decoder would lose their frames or sizes. */
const keepsOrientation = (ext: string): boolean => /webp|ico/i.test(ext);

interface Attempt {
  readonly file: string;
  readonly options: ImageConvertOptions;
  readonly jobId: string;
  /** What ImageMagick reads: the input, or the fallback copy on the second attempt. */
  readonly readFrom: string;
  readonly isRetry: boolean;
}

async function attempt(run: Attempt): Promise<ImageTransformResult | string> {
  const { file, options, jobId } = run;
  const { format } = options;
  info('Starting image conversion');
  info(`Input file: ${file}, Target format: ${format}`);
  const folder = await getOutputDir(options.outputFolder, file);
  if (folder === '') throw new Error('Failed to determine output directory');
  info(`Output directory: ${folder}`);

  const [stem, ext, name] = getPathComponents(file);
  const source = keepsOrientation(ext) ? run.readFrom : await bakeRotation(run.readFrom, jobId);
  info('Rotation baking completed');

  const conversion = await jobTempFile(jobId, `${name}.${format}`);
  const shaping = format.includes('ico')
    ? ['-define', ICON_SIZES]
    : wantsResize(options)
      ? getResizeArgs(options.resizeMethod, options.resizeMax, options.originalSize)
      : [];
  const args = ['convert', source, '-colorspace', 'sRGB', ...shaping, literalPercent(conversion)];
  const hidden = new Map([
    [source, '<input>'],
    [literalPercent(conversion), '<output>'],
  ]);
  info(`Executing conversion: ${commandLine('magick', args, hidden)}`);
  const result = await executeMagick(args);
  const failure = runFailure(result, { stderrFails: true });
  if (failure !== undefined) {
    error(`ImageMagick error: ${result.stderr}`);
    await fs.remove(conversion).catch(() => undefined);
    if (!run.isRetry) {
      info('Retrying with sips fallback');
      const fallback = await jobTempFile(jobId, `fallback.${format}`);
      const sips = await executeSips(format, file, fallback);
      const readFrom = sips.code === 0 ? fallback : file;
      return attempt({ ...run, readFrom, isRetry: true });
    }
    if (result.stderr !== '') return result.stderr;
    throw new Error(failure);
  }
  info('Conversion successful');
  try {
    const finished = await finishImage(
      conversion,
      folder,
      getTemplate(stem, format, options),
      file,
      options.removeOriginal,
      (path) => info(`Output file path: ${path}`),
    );
    info(`Final file size: ${finished.newSize} bytes`);
    return finished;
  } finally {
    await fs.remove(conversion).catch(() => undefined);
  }
}

/**
 * `file` converted to `options.format` in sRGB (ICO: six icon sizes, never scaled), named by
 * the shared template in the output folder. Answers ImageMagick's error output as a text when
 * it failed again after the fallback copy; other failures reject.
 */
export async function convertImageTo(
  file: string,
  options: ImageConvertOptions,
): Promise<ImageTransformResult | string> {
  try {
    return await attempt({ file, options, jobId: newJobId(), readFrom: file, isRetry: false });
  } catch (failure) {
    const text = `Failed to convert image to ${options.format}: ${causeText(failure)}`;
    error(text);
    throw text;
  }
}
