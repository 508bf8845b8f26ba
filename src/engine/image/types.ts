// The records of the image engine and the image tools' file lists.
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
}

/** One row of an image tool's file list. */
export interface ImageFile {
  name: string;
  path: string;
  size: number;
  preview: string;
  completed: boolean;
  convertedSize: number;
  width: number;
  height: number;
  error?: string;
}

/** One row of the font converter's list. */
export type FontFile = Omit<ImageFile, 'preview' | 'width' | 'height'>;
