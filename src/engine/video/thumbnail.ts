// The first frame of a video as the preview of its row.
import { jobTempFile, newJobId } from '../output/jobFiles';
import { runProgram } from '../run';

/**
 * The path of a new thumbnail of the video, once ffmpeg has ended: a JPEG in the temporary
 * folder under a name private to this call (so two videos of one name in different folders,
 * or one video listed by two tools, never share a picture, and removing one row's picture
 * never takes another's). Nothing is reported: when ffmpeg could not make it, no file lies
 * there.
 */
export async function getThumbnail(path: string): Promise<string> {
  const thumbnail = await jobTempFile(newJobId(), `${path.slice(path.lastIndexOf('/') + 1)}.jpg`);
  // "-update 1" writes one picture under the name as given, never read as a "%d" pattern.
  const args = ['-y', '-i', path, '-vframes', '1', '-q:v', '10', '-update', '1', thumbnail];
  await runProgram('ffmpeg', args).catch(() => undefined);
  return thumbnail;
}
