import type { Finished } from '../output/finish';
import type { ImageTransformResult } from './types';

/** A finished image job as the engine answers it. */
export const imageResult = (finished: Finished): ImageTransformResult => ({
  newPath: finished.path,
  newSize: finished.size,
  ...(finished.note === undefined ? {} : { note: finished.note }),
});
