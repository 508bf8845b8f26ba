// SVG drawings rendered by librsvg's rsvg-convert, off the page: PNG at the drawing's own size
// times the scale, JPEG from that PNG on the chosen colour, ICO from one PNG per icon size with
// the drawing centred on a transparent square, and PDF as vectors at the drawing's own size.
// The drawing's text is checked in the page first (entities that expand without bound), so no
// program and no web view ever parses a hostile drawing.
import { commands, fs } from '../../framework';
import { getPathComponents, getTemplate, type TemplateOptions } from '../../common/paths';
import { RunFailure } from '../failure';
import { classified, inputProblem } from '../failureSentence';
import { finishOutput, type Finished } from '../output/finish';
import { getOutputDir } from '../output/folders';
import { jobTempFile, newJobId, removeJobFiles } from '../output/jobFiles';
import { runProgram } from '../run';
import { literalPercent } from '../toolArgs';
import { assembleIco, type ImageEntry } from './icoConvert';
import { runSvgTask } from './svgTasks';

export type SvgTarget = 'png' | 'jpeg' | 'jpg' | 'pdf' | 'ico';

export interface SvgRenderOptions extends TemplateOptions {
  readonly target: SvgTarget;
  /** The PNG and JPEG size against the drawing's own. */
  readonly scale: number;
  /** What JPEG lays the drawing on ("#rrggbb"). */
  readonly backgroundColor: string;
  readonly icoSizes: readonly number[];
  readonly signal?: AbortSignal;
}

/** The widest side a rendering may have, and the most pixels in all. */
const MAX_SIDE = 32_767;
const MAX_PIXELS = 200_000_000;

/** The drawing's text, as the page checks it before anything draws it. */
export async function readDrawing(path: string): Promise<string> {
  const bytes = await fs.readFile(path).catch((failure: unknown) => {
    throw classified(failure, inputProblem);
  });
  return new TextDecoder('utf-8', { fatal: false }).decode(bytes);
}

interface Job {
  readonly input: string;
  readonly jobId: string;
  readonly signal?: AbortSignal;
}

/** A PNG of the drawing; at the given size when one is given. */
async function renderPng(
  job: Job,
  output: string,
  size?: { width: number; height: number; fit?: boolean },
  background?: string,
): Promise<void> {
  const args = ['-f', 'png'];
  if (size !== undefined) {
    args.push('-w', String(size.width), '-h', String(size.height));
    if (size.fit === true) args.push('-a');
  }
  if (background !== undefined) args.push('-b', background);
  await runProgram('rsvgConvert', [...args, '-o', output, job.input], { signal: job.signal });
}

/** The size of a PNG the job made, from its header. */
async function sizeOf(png: string): Promise<{ width: number; height: number }> {
  const read = await commands.readPictureInfo(png);
  if (!read.ok) throw RunFailure.problem('damaged', read.message);
  return { width: read.width, height: read.height };
}

/** The PNG at the drawing's own size times `scale`, fractions dropped. */
async function scaledPng(job: Job, scale: number, background?: string): Promise<string> {
  const natural = await jobTempFile(job.jobId, 'natural.png');
  await renderPng(job, natural, undefined, background);
  if (scale === 1) return natural;
  const own = await sizeOf(natural);
  const width = Math.max(1, Math.floor(own.width * scale));
  const height = Math.max(1, Math.floor(own.height * scale));
  if (width > MAX_SIDE || height > MAX_SIDE || width * height > MAX_PIXELS) {
    throw RunFailure.shown(
      'At this scale the drawing has more pixels than Vantorel can process: choose a smaller scale.',
      `${width} x ${height} pixels`,
    );
  }
  const scaled = await jobTempFile(job.jobId, 'scaled.png');
  await renderPng(job, scaled, { width, height }, background);
  return scaled;
}

/** One square PNG per icon size, the drawing fitted inside and centred on transparency. */
async function icon(job: Job, sizes: readonly number[]): Promise<string> {
  const entries: ImageEntry[] = [];
  for (const size of sizes) {
    const fitted = await jobTempFile(job.jobId, `icon-${size}.png`);
    await renderPng(job, fitted, { width: size, height: size, fit: true });
    const square = await jobTempFile(job.jobId, `square-${size}.png`);
    await runProgram(
      'magick',
      [
        'convert',
        fitted,
        '-background',
        'none',
        '-gravity',
        'center',
        '-extent',
        `${size}x${size}`,
        literalPercent(square),
      ],
      { signal: job.signal },
    );
    entries.push({ size, width: size, height: size, data: await fs.readFile(square) });
  }
  const ico = await jobTempFile(job.jobId, 'icon.ico');
  await fs.writeFile(ico, assembleIco(entries));
  return ico;
}

/** The finished file of the drawing in the job's temporary folder. */
async function render(job: Job, options: SvgRenderOptions): Promise<string> {
  switch (options.target) {
    case 'png':
      return scaledPng(job, options.scale);
    case 'jpeg':
    case 'jpg': {
      const png = await scaledPng(job, options.scale, options.backgroundColor);
      const jpeg = await jobTempFile(job.jobId, `drawing.${options.target}`);
      await runProgram('magick', ['convert', png, literalPercent(jpeg)], { signal: job.signal });
      return jpeg;
    }
    case 'pdf': {
      const pdf = await jobTempFile(job.jobId, 'drawing.pdf');
      await runProgram('rsvgConvert', ['-f', 'pdf', '-o', pdf, job.input], { signal: job.signal });
      return pdf;
    }
    case 'ico':
      return icon(job, options.icoSizes);
  }
}

/**
 * The drawing at `input` as `options.target`, under the first free name of its template in the
 * output folder; the input goes afterwards when asked.
 */
export async function convertSvg(input: string, options: SvgRenderOptions): Promise<Finished> {
  await runSvgTask('check', await readDrawing(input));
  const jobId = newJobId();
  try {
    const result = await render({ input, jobId, signal: options.signal }, options);
    const [stem] = getPathComponents(input);
    return await finishOutput({
      result,
      destination: {
        directory: await getOutputDir(options.outputFolder, input),
        template: getTemplate(stem, options.target, options),
      },
      originals: [input],
      removeOriginal: options.removeOriginal,
      signal: options.signal,
    });
  } finally {
    await removeJobFiles(jobId);
  }
}
