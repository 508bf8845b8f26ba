// The first frame of a video as the preview of its row.
import { getTempFile } from '../../common/tempFiles';
import { runProgram } from '../run';

/**
 * The path of the video's thumbnail in the temporary folder (its file name and ".jpg"), once
 * ffmpeg has ended. Nothing is reported: when ffmpeg could not make it, no file lies there.
 */
export async function getThumbnail(path: string): Promise<string> {
  const thumbnail = await getTempFile(`${path.slice(path.lastIndexOf('/') + 1)}.jpg`);
  // "-update 1" writes one picture under the name as given, never read as a "%d" pattern.
  const args = ['-y', '-i', path, '-vframes', '1', '-q:v', '10', '-update', '1', thumbnail];
  await runProgram('ffmpeg', args).catch(() => undefined);
  return thumbnail;
}
