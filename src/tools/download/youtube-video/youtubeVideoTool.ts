// Download Video of the video platform: its options, what it knows of the address and its run.
import { downloadYoutubeVideo, getYoutubeVideoInfo } from '../../../engine/download';
import { DEFAULT_DOWNLOAD_FOLDER, DownloadTool } from '../shared/downloadTool';
import { formatChoices, type ContainerChoice } from '../shared/formats';

export interface YoutubeVideoOptions {
  readonly format: string;
  readonly outputFolder: string;
  /** A height in pixels, in decimal digits. */
  readonly videoQuality: string;
  readonly audioQuality: string;
}

export interface YoutubeVideoKnown {
  readonly title: string;
  readonly duration: string;
  readonly choices: readonly ContainerChoice[];
  /** The container and height the answer selects; none keeps the selection. */
  readonly selects?: { readonly format: string; readonly videoQuality: string };
}

export const youtubeVideo = new DownloadTool<YoutubeVideoOptions, YoutubeVideoKnown>({
  id: 'youtube-download',
  defaults: {
    format: 'mp4',
    outputFolder: DEFAULT_DOWNLOAD_FOLDER,
    videoQuality: '1080',
    audioQuality: 'bestaudio',
  },
  programs: ['ytDlp'],
  start: (address, options, known, progress, completion, signal) =>
    downloadYoutubeVideo(
      address,
      options.videoQuality,
      options.audioQuality,
      options.format,
      options.outputFolder,
      known?.title ?? '',
      progress,
      completion,
      signal,
    ),
  onLoaded: ({ selects }, runner) => {
    if (selects !== undefined) runner.setOptions(selects);
  },
});

/** Asks the platform about `address`: title, length and the containers and heights it offers. */
export function loadYoutubeVideo(address: string): Promise<void> {
  return youtubeVideo.load(address, async (url, earlier) => {
    const answer = await getYoutubeVideoInfo(url);
    if (answer === undefined) return undefined;
    const selection = formatChoices(answer.formats);
    return {
      title: answer.title,
      duration: answer.duration,
      choices: selection?.choices ?? earlier?.choices ?? [],
      ...(selection === undefined
        ? {}
        : { selects: { format: selection.format, videoQuality: selection.videoQuality } }),
    };
  });
}
