// Drawings loaded into the page (the SVG tools render them there), and file sizes.
import { convertFileSrc, fs } from '../../framework';

/**
 * Loads `src` into an image element, in anonymous cross-origin mode so a canvas it is drawn on
 * stays readable. Fails (never waits for ever) when the picture cannot be decoded.
 */
export function loadPicture(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(`could not load the image ${src}`));
    image.src = src;
  });
}

/** Loads the file at `path` into the page as an image. */
export const loadImage = (path: string): Promise<HTMLImageElement> =>
  loadPicture(convertFileSrc(path));

/** The file's size in bytes, from its metadata. */
export async function getFileSize(path: string): Promise<number> {
  return (await fs.stat(path)).size;
}

/** The canvas encoded in `type` (PNG unless named). */
export function canvasToBlob(canvas: HTMLCanvasElement, type = 'image/png'): Promise<Blob> {
  return new Promise((resolve, reject) => {
    canvas.toBlob(
      (blob) => (blob === null ? reject(new Error('Failed to create image blob')) : resolve(blob)),
      type,
    );
  });
}
