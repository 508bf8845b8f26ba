// SVG Convert: its options and the drawing surface and page placement of one drawing.
import { commonDefaults, type CommonOptions } from '../../kit/jobs';

export interface SvgConvertOptions extends CommonOptions {
  readonly selectedFormat: string;
  readonly backgroundColor: string;
  readonly icoSizes: readonly number[];
  readonly scale: number;
}

export const SVG_CONVERT_DEFAULTS: SvgConvertOptions = {
  ...commonDefaults('-converted'),
  selectedFormat: 'png',
  backgroundColor: '#ffffff',
  icoSizes: [16, 24, 32, 48, 64, 128, 256],
  scale: 1,
};

export const SVG_TARGETS = [
  { label: 'PNG', value: 'png' },
  { label: 'PDF', value: 'pdf' },
  { label: 'JPEG', value: 'jpeg' },
  { label: 'JPG', value: 'jpg' },
  { label: 'ICO', value: 'ico' },
] as const;

export const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512, 1024] as const;

export const isJpeg = (target: string): boolean => target === 'jpeg' || target === 'jpg';

/** The surface for a drawing of w x h at `scale`: fractions dropped, at least one pixel. */
export function surfaceSize(
  width: number,
  height: number,
  scale: number,
): { width: number; height: number } {
  return {
    width: Math.max(1, Math.floor(width * scale)),
    height: Math.max(1, Math.floor(height * scale)),
  };
}

export const A4 = { width: 595.28, height: 841.89 } as const;

/** Where a w x h drawing lands on the A4 page: scaled to fit (also up) and centred. */
export function pagePlacement(width: number, height: number) {
  const factor = Math.min(A4.width / width, A4.height / height);
  const drawnWidth = width * factor;
  const drawnHeight = height * factor;
  return {
    x: (A4.width - drawnWidth) / 2,
    y: (A4.height - drawnHeight) / 2,
    width: drawnWidth,
    height: drawnHeight,
  };
}

/** Choosing a size appends it; choosing it again removes it. The order is the order of choice. */
export const toggledSize = (sizes: readonly number[], size: number): number[] =>
  sizes.includes(size) ? sizes.filter((kept) => kept !== size) : [...sizes, size];

export const sizeSelectLabel = (sizes: readonly number[]): string =>
  sizes.length === 0 ? 'Select sizes' : `(${sizes.length}) Selected`;
