// The Optimize Video tool's data and run, kept for the life of the tool window.
import { optimizeVideo } from '../../../engine/video';
import { mediaJob } from '../../kit/engineJobs';
import { JobRunner } from '../../kit/runner';
import { VIDEO_FILES } from '../../kit/videos';
import { VIDEO_OPTIMIZE_DEFAULTS, type VideoOptimizeOptions } from './options';

export const optimizeVideoTool = new JobRunner<VideoOptimizeOptions>({
  id: 'video-optimize',
  defaults: VIDEO_OPTIMIZE_DEFAULTS,
  files: VIDEO_FILES,
  programs: () => ['ffmpeg'],
  storeAt: 'start',
  job: {
    kind: 'per-file',
    run: (file, options, job) =>
      mediaJob(job, (callbacks) => optimizeVideo(file.path, { ...options, ...callbacks })),
  },
});
