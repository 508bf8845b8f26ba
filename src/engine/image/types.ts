// The records of the image engine.
import type { SuffixOption } from '../../common/paths';

export type { SuffixOption };

export interface ImageSize {
  width: number;
  height: number;
}

export interface ImageTransformOptions {
  suffix: SuffixOption;
  outputFolder: string;
  removeOriginal: boolean;
  /** The input's pixel size as listed; read by the long-side and short-side resize methods. */
  originalSize?: ImageSize;
  /** The job's stop: nothing is put in place once it is aborted. */
  signal?: AbortSignal;
}

export interface ResizableImageTransformOptions extends ImageTransformOptions {
  resize: boolean;
  resizeMethod: string;
  resizeMax: number;
}

export interface ImageConvertOptions extends ResizableImageTransformOptions {
  /** The target extension in lower case. */
  format: string;
}

export interface ImageOptimizeOptions extends ResizableImageTransformOptions {
  /** 0 to 100; 100 when absent. */
  quality?: number;
}

export interface ImageTransformResult {
  newPath: string;
  newSize: number;
  /** Why the original is still there although its removal was asked for. */
  note?: string;
}
