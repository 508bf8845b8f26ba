// Download MP3 of the video platform: its options, what it knows of the address and its run.
import { downloadYoutubeAudio, getYoutubeVideoInfo } from '../../../engine/download';
import { DEFAULT_DOWNLOAD_FOLDER, DownloadTool } from '../shared/downloadTool';

export interface YoutubeMp3Options {
  readonly audioQuality: string;
  readonly outputFolder: string;
}

export interface YoutubeMp3Known {
  readonly title: string;
  readonly duration: string;
}

export const youtubeMp3 = new DownloadTool<YoutubeMp3Options, YoutubeMp3Known>({
  id: 'youtube-mp3',
  defaults: { audioQuality: 'bestaudio', outputFolder: DEFAULT_DOWNLOAD_FOLDER },
  // The download makes the MP3 with the ffmpeg already installed; it installs only its own.
  programs: ['ytDlp', 'killAll'],
  ready: (known) => known !== undefined,
  start: (address, options, known, progress, completion, signal) =>
    downloadYoutubeAudio(
      address,
      options.audioQuality,
      options.outputFolder,
      known?.title ?? '',
      progress,
      completion,
      signal,
    ),
});

/** Asks the platform for the title and length of the video at `address`. */
export function loadYoutubeMp3(address: string): Promise<void> {
  return youtubeMp3.load(address, async (url) => {
    const answer = await getYoutubeVideoInfo(url);
    return answer === undefined ? undefined : { title: answer.title, duration: answer.duration };
  });
}
