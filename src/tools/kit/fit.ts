// Fitting a picture into the preview area.

/** The padding between the preview area's edges and the picture, in pixels. */
export const FIT_PADDING = 10;

/**
 * The scale at which a picture of `width` x `height` fits into the area less its padding on
 * every side. Nothing to fit gives 0.
 */
export function fitScale(
  width: number,
  height: number,
  areaWidth: number,
  areaHeight: number,
): number {
  if (width <= 0 || height <= 0) return 0;
  return Math.min((areaWidth - 2 * FIT_PADDING) / width, (areaHeight - 2 * FIT_PADDING) / height);
}
