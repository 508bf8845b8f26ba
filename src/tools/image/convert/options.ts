// Convert Image: its options, its targets and which engine call turns a file into a target.
import { commonDefaults } from '../../kit/jobs';
import { firstEnabled, targetChoices, type TargetChoice } from '../../kit/mediaRun';
import type { ResizeOptions } from '../../kit/pictures';

export interface ConvertOptions extends ResizeOptions {
  readonly selectedFormat: string;
}

export const CONVERT_DEFAULTS: ConvertOptions = {
  ...commonDefaults('-converted'),
  selectedFormat: 'webp',
  resize: false,
  resizeMethod: 'max-width',
  resizeMax: 1,
};

export const TARGETS = [
  { label: 'WebP', value: 'webp' },
  { label: 'PNG', value: 'png' },
  { label: 'JPEG', value: 'jpeg' },
  { label: 'JPG', value: 'jpg' },
  { label: 'PPM', value: 'ppm' },
  { label: 'HEIC', value: 'heic' },
  { label: 'HEIF', value: 'heif' },
  { label: 'ICO', value: 'ico' },
] as const;

/** The targets with those disabled whose label names a listed extension (".jpg": JPG only). */
export const imageTargets = (seenExtensions: readonly string[]): TargetChoice[] =>
  targetChoices(TARGETS, seenExtensions);

/** The target after an intake: the first one still enabled, else WebP. */
export const targetAfterIntake = (seenExtensions: readonly string[]): string =>
  firstEnabled(imageTargets(seenExtensions), 'webp');

/** WebP from JPEG and PNG goes through the WebP encoder; every other pair through ImageMagick. */
export const usesWebpEncoder = (target: string, sourceExt: string): boolean =>
  target === 'webp' && ['jpg', 'jpeg', 'png'].includes(sourceExt.toLowerCase());

/** ICO outputs are never scaled: the engine writes its fixed set of icon sizes. */
export const resizes = (options: ConvertOptions): boolean =>
  options.resize && options.selectedFormat !== 'ico';
