// A video's length, read from its container's headers by ffprobe.
import { getErrorMessage } from '../../common/errors';
import { runProgram } from '../run';

const ARGS = [
  '-v',
  'error',
  '-show_entries',
  'format=duration',
  '-of',
  'default=noprint_wrappers=1:nokey=1',
];

/** ffprobe's answer read as seconds: 0 for anything that is no length. */
export function secondsOf(output: string): number {
  const text = output.trim();
  const seconds = text === '' ? Number.NaN : Number(text);
  return Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
}

/**
 * The length of the video at `path` in seconds, 0 when it cannot be read. What ffprobe says
 * goes to the page's console only: it names the user's file.
 */
export async function getVideoDuration(path: string): Promise<number> {
  try {
    const { stdout, stderr } = await runProgram('ffprobe', [...ARGS, path]);
    if (stderr.trim() !== '') console.error('FFprobe Error:', stderr);
    return secondsOf(stdout);
  } catch (failure) {
    console.error('Error executing FFprobe:', getErrorMessage(failure));
    return 0;
  }
}
