// SVG Convert: its options, its targets and its icon sizes.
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

/** Choosing a size appends it; choosing it again removes it. The order is the order of choice. */
export const toggledSize = (sizes: readonly number[], size: number): number[] =>
  sizes.includes(size) ? sizes.filter((kept) => kept !== size) : [...sizes, size];

export const sizeSelectLabel = (sizes: readonly number[]): string =>
  sizes.length === 0 ? 'Select sizes' : `(${sizes.length}) Selected`;
