// ImageMagick's resize arguments for the tools' resize methods.
import { info } from '../../common/log';
import type { ImageSize, ResizableImageTransformOptions } from './types';

/** The tools' resize methods, in the order they offer them. */
export const RESIZE_METHODS: ReadonlyArray<{ label: string; value: string }> = [
  { label: 'Max Width', value: 'max-width' },
  { label: 'Max Height', value: 'max-height' },
  { label: 'Min Width', value: 'min-width' },
  { label: 'Min Height', value: 'min-height' },
  { label: 'Max Long Side', value: 'max-long-side' },
  { label: 'Max Short Side', value: 'max-short-side' },
];

const GEOMETRY: Readonly<Record<string, (max: number) => string>> = {
  'max-width': (max) => `${max}x>`,
  'max-height': (max) => `x${max}>`,
  'min-width': (max) => `${max}x<`,
  'min-height': (max) => `x${max}<`,
};

/** The fixed method a long-side or short-side method stands for with this size. */
function sideMethod(method: string, size: ImageSize | undefined): string | undefined {
  if (method !== 'max-long-side' && method !== 'max-short-side') return method;
  if (size === undefined) return undefined;
  // A square counts as not wider: its long side is resized as a height.
  const wider = size.width > size.height;
  if (method === 'max-long-side') return wider ? 'max-width' : 'max-height';
  return wider ? 'max-height' : 'max-width';
}

/** "-resize" and a geometry, or nothing for an unknown method or a side method without size. */
export function getResizeArgs(
  resizeMethod: string,
  resizeMax: number,
  originalSize?: ImageSize,
): string[] {
  const method = sideMethod(resizeMethod, originalSize);
  const geometry = method === undefined ? undefined : GEOMETRY[method];
  const args = geometry === undefined ? [] : ['-resize', geometry(resizeMax)];
  info(`Resize args: ${args.join(' ')}`);
  return args;
}

/** Whether the options ask for a resize at all. */
export const wantsResize = (options: ResizableImageTransformOptions): boolean =>
  options.resize && options.resizeMax !== 0;
