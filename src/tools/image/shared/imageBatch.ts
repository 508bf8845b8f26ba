// The parts every batch image tool shares: the file reading, the resize prefill and the
// engine options of one file.
import {
  SUPPORTED_IMAGE_FORMATS,
  type ResizableImageTransformOptions,
} from '../../../engine/image';
import type { BatchSpec, BatchTool, CommonOptions, ListedFile } from '../../../common/batchTool';
import { describePicture } from './pictures';
import { prefillValue } from './resizePrefill';

export interface ResizeOptions extends CommonOptions {
  readonly resize: boolean;
  readonly resizeMethod: string;
  readonly resizeMax: number;
}

export const IMAGE_EXTENSIONS: readonly string[] = SUPPORTED_IMAGE_FORMATS;

/** The spec fields every batch image tool has. */
export function imageSpec<O extends CommonOptions>(): Pick<
  BatchSpec<O>,
  'extensions' | 'describe'
> {
  return { extensions: IMAGE_EXTENSIONS, describe: describePicture };
}

/** Sets the resize value from the listed pictures when resizing applies and they are measured. */
export function prefillResize<O extends ResizeOptions>(
  tool: BatchTool<O>,
  applies: (options: O) => boolean,
): void {
  const { files, options } = tool.state.get();
  if (!applies(options)) return;
  const value = prefillValue(options.resizeMethod, files);
  if (value !== undefined && value !== options.resizeMax) {
    tool.state.set({ options: { ...options, resizeMax: value } });
  }
}

/** The engine options of one file. */
export function transformOptions(
  file: ListedFile,
  options: ResizeOptions,
  resize: boolean,
): ResizableImageTransformOptions {
  return {
    suffix: options.suffix,
    outputFolder: options.outputFolder,
    removeOriginal: options.removeOriginal,
    resize,
    resizeMethod: options.resizeMethod,
    resizeMax: options.resizeMax,
    originalSize: { width: file.width, height: file.height },
  };
}

/** The originals went to another folder: nothing is left to list, the result stays shown. */
export function emptyAfterRemoval<O extends CommonOptions>(tool: BatchTool<O>): void {
  const { options } = tool.state.get();
  if (options.removeOriginal && options.outputFolder !== 'Same folder') {
    tool.state.set({ files: [], options: tool.spec.defaults });
  }
}
