// What the video tools share: the files they take, and what a row shows of each.
import { convertFileSrc } from '../../framework';
import { getThumbnail, getVideoDuration, SUPPORTED_VIDEO_FORMATS } from '../../engine/video';
import type { FileExtras } from './files';
import type { FilesSpec } from './runner';

/** A video's first frame, as a picture of the row's own shown through the asset protocol. */
export async function describeVideo(path: string): Promise<FileExtras> {
  const thumbnail = await getThumbnail(path);
  return { thumbnail, preview: convertFileSrc(thumbnail) };
}

/** The first frame, then the length (one after the other, as Trim shows them together). */
export async function describeVideoWithLength(path: string): Promise<FileExtras> {
  const extras = await describeVideo(path);
  return { ...extras, duration: await getVideoDuration(path) };
}

/** The files every video tool takes, each with its first frame. */
export const VIDEO_FILES: FilesSpec = {
  extensions: SUPPORTED_VIDEO_FORMATS,
  describe: describeVideo,
};
