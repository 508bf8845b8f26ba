// The SVG Convert tool: each drawing rendered in the page and written as PNG, JPEG, PDF or ICO.
import { PDFDocument } from 'pdf-lib';
import { canvasToBlob, loadImage } from '../../../engine/image';
import { generateIcoSizes } from '../../../engine/svg/icoConvert';
import type { ListedFile } from '../../kit/files';
import { emptyAfterRemoval } from '../../kit/pictures';
import { JobRunner } from '../../kit/runner';
import { convertSize } from '../../../common/convertSize';
import { getErrorMessage } from '../../../common/errors';
import { error, info } from '../../../common/log';
import { convertFileSrc } from '../../../framework';
import { writeOutput } from '../../../engine/output/writeOutput';
import {
  A4,
  isJpeg,
  pagePlacement,
  surfaceSize,
  SVG_CONVERT_DEFAULTS,
  type SvgConvertOptions,
} from './svgConvert';

async function render(file: ListedFile, options: SvgConvertOptions): Promise<Uint8Array> {
  const target = options.selectedFormat;
  if (target === 'ico') {
    const icon = await generateIcoSizes(file.path, options.icoSizes);
    return new Uint8Array(await icon.arrayBuffer());
  }
  const image = await loadImage(file.path).catch(() => {
    throw new Error('Failed to load SVG');
  });
  const natural = { width: image.naturalWidth, height: image.naturalHeight };
  const surface = surfaceSize(natural.width, natural.height, options.scale);
  const canvas = document.createElement('canvas');
  canvas.width = surface.width;
  canvas.height = surface.height;
  const context = canvas.getContext('2d');
  if (context === null) throw new Error('Failed to convert image');
  if (isJpeg(target)) {
    context.fillStyle = options.backgroundColor;
    context.fillRect(0, 0, surface.width, surface.height);
  }
  context.drawImage(image, 0, 0, surface.width, surface.height);
  const encoded = await canvasToBlob(canvas, isJpeg(target) ? 'image/jpeg' : 'image/png').catch(
    () => {
      throw new Error('Failed to convert image');
    },
  );
  const bytes = new Uint8Array(await encoded.arrayBuffer());
  if (target !== 'pdf') return bytes;
  const document_ = await PDFDocument.create();
  const page = document_.addPage([A4.width, A4.height]);
  page.drawImage(await document_.embedPng(bytes), pagePlacement(natural.width, natural.height));
  return document_.save();
}

export const svgConvertTool = new JobRunner<SvgConvertOptions>({
  id: 'svg-convert',
  defaults: SVG_CONVERT_DEFAULTS,
  files: {
    extensions: ['svg'],
    runsAll: true,
    describe: async (path) => ({ preview: convertFileSrc(path) }),
  },
  canRun: ({ options }) => options.selectedFormat !== '',
  job: {
    kind: 'per-file',
    async run(file, options, job) {
      const target = options.selectedFormat;
      info(`Converting ${file.name} to ${target}...`);
      try {
        const data = await render(file, options);
        const output = await writeOutput(file.path, target, data, {
          ...options,
          signal: job.signal,
        });
        info(`Output file path: ${output.path}`);
        return output;
      } catch (failure) {
        error(`Error converting ${file.name} to ${target}: ${getErrorMessage(failure)}`);
        throw failure;
      }
    },
  },
  signal: (options, fileCount) => ({ fileCount, toType: options.selectedFormat }),
  onStart: (tool, options) =>
    info(`Converting ${tool.runnable().length} SVGs to ${options.selectedFormat}...`),
  afterRun(tool, run) {
    if (run.outputs.length > 0) info(`Total Converted size: ${convertSize(run.newTotal)}`);
    emptyAfterRemoval(tool);
  },
});
