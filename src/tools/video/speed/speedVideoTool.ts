// The Change Speed tool's data and run, kept for the life of the tool window. It keeps no
// stored options and never starts by itself.
import { changeVideoSpeed } from '../../../engine/video';
import { mediaJob } from '../../kit/engineJobs';
import { JobRunner } from '../../kit/runner';
import { VIDEO_FILES } from '../../kit/videos';
import { VIDEO_SPEED_DEFAULTS, type VideoSpeedOptions } from './options';

export const speedVideoTool = new JobRunner<VideoSpeedOptions>({
  id: 'video-speed',
  defaults: VIDEO_SPEED_DEFAULTS,
  files: VIDEO_FILES,
  programs: () => ['ffmpeg'],
  stored: false,
  job: {
    kind: 'per-file',
    run: (file, options, job) =>
      mediaJob(job, (callbacks) => changeVideoSpeed(file.path, { ...options, ...callbacks })),
  },
});
