// What an image tool reads of a file at intake: its preview address and the picture's size.
import { convertFileSrc } from '../../../framework';
import { getImageDimensions, RAW_IMAGE_FORMATS } from '../../../engine/image';
import type { ListedFile } from '../../../common/batchTool';
import { extensionOf } from '../../../common/paths';

/** The page gives up decoding a picture after this long (a huge or broken file). */
const DECODE_LIMIT_MS = 15_000;

function withinLimit<T>(work: Promise<T>): Promise<T> {
  return Promise.race([
    work,
    new Promise<T>((_, reject) =>
      setTimeout(() => reject(new Error('timed out')), DECODE_LIMIT_MS),
    ),
  ]);
}

/**
 * The preview and natural size of the picture at `path`. A picture the page cannot decode
 * (raw camera files, HEIC) keeps 0 by 0: it is still listed and converted by the tools.
 */
export async function describePicture(
  path: string,
): Promise<Pick<ListedFile, 'preview' | 'width' | 'height'>> {
  const preview = convertFileSrc(path);
  try {
    const { width, height } = await withinLimit(getImageDimensions(preview));
    return { preview, width, height };
  } catch {
    return { preview, width: 0, height: 0 };
  }
}

/** Raw camera files show an icon: the page cannot draw them. */
export const isRawPicture = (file: Pick<ListedFile, 'name'>): boolean =>
  RAW_IMAGE_FORMATS.includes(extensionOf(file.name));
