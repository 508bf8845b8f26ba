// What the other-sites download tool learns about an address through yt-dlp.
import { commands } from '../../framework';
import { info } from '../../common/log';
import { runProgram } from '../run';
import { secondsToHms } from './names';

export interface VideoInfo {
  title: string;
  duration: string;
  /** The picture as a data URL. */
  thumbnail: string;
}

/** The picture at `url` as a data URL, white space at both ends removed. */
export async function getVideoThumbnail(url: string): Promise<string> {
  info(`Fetching thumbnail for ${url}`);
  return (await commands.fetchImageAsBase64(url)).trim();
}

/** Title, length and picture of the video at `url`; fails on output that is not one JSON object. */
export async function getVideoInfo(url: string): Promise<VideoInfo> {
  info(`Fetching video info for ${url}`);
  const run = await runProgram('ytDlp', ['--ignore-config', '-j', '--', url]);
  const parsed = JSON.parse(run.stdout) as { title: string; duration: number; thumbnail: string };
  const duration = secondsToHms(parsed.duration);
  info(`Video info: ${JSON.stringify({ title: parsed.title, duration })}`);
  return { title: parsed.title, duration, thumbnail: await getVideoThumbnail(parsed.thumbnail) };
}

/** The distinct format names of the lines that name a resolution; yt-dlp's failures give none. */
export async function getVideoFormats(url: string): Promise<string[]> {
  info(`Fetching video formats for ${url}`);
  const run = await runProgram('ytDlp', ['--ignore-config', '-F', '--', url]).catch(() => ({
    stdout: '',
  }));
  const names = run.stdout
    .split('\n')
    .slice(2)
    .filter((line) => / \d+x\d+ /.test(line))
    .map((line) => line.split(' ')[1] ?? '')
    .filter((value) => value !== '');
  const formats = [...new Set(names)];
  info(`Video formats: ${formats.join(',')}`);
  return formats;
}
