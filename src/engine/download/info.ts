// What the video-platform tools show before a download.
import { commands } from '../../framework';
import { error } from '../../common/log';
import { causeText } from '../failure';
import type { VideoFormat } from '../video/types';
import { secondsToHms } from './names';
import type { YoutubeVideoInfo } from './types';

/**
 * The formats, title and length of a video-platform video, or nothing when the answer cannot
 * be read (logged). A failure of the native query reaches the caller unchanged.
 */
export async function getYoutubeVideoInfo(url: string): Promise<YoutubeVideoInfo | undefined> {
  const answer = await commands.getVideoInfo(url);
  try {
    const parsed = JSON.parse(answer) as {
      formats: VideoFormat[];
      video_details: { title: string; lengthSeconds: string };
    };
    const details = parsed.video_details;
    if (typeof details !== 'object' || details === null)
      throw new Error('the answer has no video_details');
    return {
      formats: parsed.formats,
      title: details.title,
      duration: secondsToHms(Number.parseInt(details.lengthSeconds, 10)),
    };
  } catch (failure) {
    error(`Error getting video info ${causeText(failure)}`);
    return undefined;
  }
}
