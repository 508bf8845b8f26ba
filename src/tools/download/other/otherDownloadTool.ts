// The other-site download: its options, what yt-dlp tells of the page and its run.
import {
  downloadVideo,
  getVideoFormats,
  getVideoInfo,
  type VideoInfo,
} from '../../../engine/download';
import { hostOf } from '../shared/addresses';
import { DEFAULT_DOWNLOAD_FOLDER, DownloadTool } from '../shared/downloadTool';

export interface OtherDownloadOptions {
  /** Always MP4: there is no control for it. */
  readonly format: string;
  readonly outputFolder: string;
}

export interface OtherDownloadKnown {
  readonly video: VideoInfo;
  /** The page's format names; only their arrival counts, as the mark of a loaded video. */
  readonly formats: readonly string[];
}

export const otherDownload = new DownloadTool<OtherDownloadOptions, OtherDownloadKnown>({
  id: 'other-download',
  defaults: { format: 'mp4', outputFolder: DEFAULT_DOWNLOAD_FOLDER },
  programs: ['ytDlp'],
  signal: (address) => ({ provider: hostOf(address) }),
  start: (address, options, known, progress, completion, signal) =>
    downloadVideo(
      address,
      options.format,
      options.outputFolder,
      known?.video.title ?? '',
      progress,
      completion,
      signal,
    ),
});

/** Asks yt-dlp for the page's video (title, length, picture) and its formats, side by side. */
export function loadOtherVideo(address: string): Promise<void> {
  return otherDownload.load(
    address,
    async (url) => {
      const [video, formats] = await Promise.all([getVideoInfo(url), getVideoFormats(url)]);
      return { video, formats };
    },
    (cause) => `Error loading video info: ${cause}`,
  );
}
