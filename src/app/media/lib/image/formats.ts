// The image tools' shared vocabulary: format lists and resize methods.
export { SUPPORTED_IMAGE_FORMATS } from '../../../lib/formats';

export const RAW_IMAGE_FORMATS: readonly string[] = [
  'raf',
  'cr2',
  'cr3',
  'nef',
  'orf',
  'rw2',
  'nrw',
  'arw',
  'sr2',
  'dng',
];

export const SUPPORTED_FONT_FORMATS: readonly string[] = ['ttf', 'otf', 'woff', 'woff2'];

export const RESIZE_METHODS: ReadonlyArray<{ label: string; value: string }> = [
  { label: 'Max Width', value: 'max-width' },
  { label: 'Max Height', value: 'max-height' },
  { label: 'Min Width', value: 'min-width' },
  { label: 'Min Height', value: 'min-height' },
  { label: 'Max Long Side', value: 'max-long-side' },
  { label: 'Max Short Side', value: 'max-short-side' },
];
