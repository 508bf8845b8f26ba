// The Trim Video tool's data and run, kept for the life of the tool window: one video at a
// time, no stored options, never started by itself. The engine sends its usage signal.
import { formatDuration, SUPPORTED_VIDEO_FORMATS, trimVideo } from '../../../engine/video';
import { mediaJob } from '../../kit/engineJobs';
import { JobRunner } from '../../kit/runner';
import { describeVideoWithLength } from '../../kit/videos';
import { VIDEO_TRIM_DEFAULTS, type VideoTrimOptions } from './options';

export const trimVideoTool = new JobRunner<VideoTrimOptions>({
  id: 'video-trim',
  defaults: VIDEO_TRIM_DEFAULTS,
  files: { extensions: SUPPORTED_VIDEO_FORMATS, describe: describeVideoWithLength, one: true },
  programs: () => ['ffmpeg'],
  stored: false,
  signal: false,
  job: {
    kind: 'per-file',
    run: (file, { startDuration, endDuration, ...options }, job) =>
      mediaJob(job, (callbacks) =>
        trimVideo(file.path, {
          ...options,
          ...callbacks,
          duration: [startDuration, endDuration],
        }),
      ),
  },
  onListed(tool) {
    // The end of the range follows the new video; its start stays as it was.
    const { files, options } = tool.state.get();
    const endDuration = formatDuration(files[0]?.duration ?? 0);
    tool.state.set({ options: { ...options, endDuration } });
  },
});

/** The dialog offers these kinds (any video kind dropped or routed is taken). */
export const DIALOG_EXTENSIONS = ['mp4', 'mov', 'avi', 'mkv'] as const;
