// The records of the video and audio engines.
import type { SuffixOption } from '../../common/paths';

export interface MediaTransformProgress {
  /** 0 to 100. */
  percentage: number;
  /** Bytes the output has reached. */
  newSize: number;
}

export interface MediaTransformOptions {
  suffix: SuffixOption;
  outputFolder: string;
  removeOriginal: boolean;
  quality?: string;
  resolution?: string;
  codec?: string;
  progress: (progress: MediaTransformProgress) => void;
  /**
   * Called once per started job: (0, path), (code, null), (null, null) after a kill, (1, null)
   * when the result could not be put in place. `note` says why an original the user wanted
   * gone is still there.
   */
  onClose: (code: number | null, newPath: string | null, note?: string) => void;
  /** The job's stop: a job still waiting for its turn never runs, a running one is ended. */
  signal?: AbortSignal;
}

export interface MediaTransformHandle {
  cancel: () => Promise<void>;
}

/** One stream format of the video platform's information answer. */
export interface VideoFormat {
  audioSampleRate: string;
  averageBitrate: number;
  bitrate: number;
  contentLength: string;
  fps: number;
  hasAudio: boolean;
  hasVideo: boolean;
  height: number;
  isDashMPD: boolean;
  isHLS: boolean;
  isLive: boolean;
  itag: number;
  lastModified: string;
  mimeType: string;
  projectionType: string;
  quality: string;
  qualityLabel: string;
  url: string;
  width: number;
  format: string;
}
