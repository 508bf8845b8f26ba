// The resize value the form proposes from the listed pictures.
import type { ImageSize } from '../../engine/image';
import type { ListedFile } from './files';

export type ResizeMethod =
  | 'max-width'
  | 'max-height'
  | 'min-width'
  | 'min-height'
  | 'max-long-side'
  | 'max-short-side';

export const METHOD_LABELS: Readonly<Record<ResizeMethod, string>> = {
  'max-width': 'Maximum Width',
  'max-height': 'Maximum Height',
  'min-width': 'Minimum Width',
  'min-height': 'Minimum Height',
  'max-long-side': 'Maximum Long Side',
  'max-short-side': 'Maximum Short Side',
};

/**
 * The value of `method` for the measured pictures: the largest width for the width methods,
 * the largest height for the height methods, the largest long or short side for the side
 * methods. None while no picture was measured.
 */
export function prefillValue(
  method: string,
  files: readonly Pick<ListedFile, 'dimensions'>[],
): number | undefined {
  const measured = files.flatMap((file) =>
    file.dimensions === undefined ? [] : [file.dimensions],
  );
  if (measured.length === 0) return undefined;
  const largest = (side: (size: ImageSize) => number) => Math.max(...measured.map(side));
  switch (method) {
    case 'max-width':
    case 'min-width':
      return largest((size) => size.width);
    case 'max-height':
    case 'min-height':
      return largest((size) => size.height);
    case 'max-long-side':
      return largest((size) => Math.max(size.width, size.height));
    case 'max-short-side':
      return largest((size) => Math.min(size.width, size.height));
    default:
      return undefined;
  }
}
