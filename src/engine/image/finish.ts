// The last steps of an image job: the result under its name, then the input's removal.
import { fs } from '../../framework';
import { info } from '../../common/log';
import { placeOutput } from '../output/finish';
import { getFileSize } from './pictures';

export interface FinishedImage {
  newPath: string;
  newSize: number;
}

/**
 * Moves `result` to the first free name of `template` in `folder` and then removes the input
 * when asked; a result that takes the input's own name replaces it in one step instead.
 */
export async function finishImage(
  result: string,
  folder: string,
  template: string,
  input: string,
  removeOriginal: boolean,
  logPath: (path: string) => void,
): Promise<FinishedImage> {
  const placed = await placeOutput({ result, directory: folder, template, input, removeOriginal });
  logPath(placed.path);
  if (removeOriginal && !placed.replacedInput) {
    info('Removing original file');
    await fs.remove(input);
  }
  return { newPath: placed.path, newSize: await getFileSize(placed.path) };
}
