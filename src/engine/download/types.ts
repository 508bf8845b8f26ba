// The records of the video-site downloads.
import type { VideoFormat } from '../video/types';

export interface DownloadCallbacks {
  /** A whole percentage per progress line; it starts again low for each stream. */
  readonly progress: (percentage: number) => void;
  /** Called exactly once per run: true when it was canceled or failed. */
  readonly completion: (canceled: boolean) => void;
}

export interface DownloadHandle {
  cancel: () => Promise<void>;
  /**
   * Where the file is once the run succeeded. Before, the name it will likely take: the name
   * is taken only when the file is whole, the next free one when another took it meanwhile.
   */
  output: string;
}

export interface YoutubeVideoInfo {
  formats: VideoFormat[];
  title: string;
  duration: string;
}
