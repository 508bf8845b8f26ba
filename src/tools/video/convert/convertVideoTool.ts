// The Convert Video tool's data and run, kept for the life of the tool window.
import { convertVideo } from '../../../engine/video';
import { mediaJob } from '../../kit/engineJobs';
import { JobRunner } from '../../kit/runner';
import { VIDEO_FILES } from '../../kit/videos';
import { afterIntake, VIDEO_CONVERT_DEFAULTS, type VideoConvertOptions } from './options';

export const convertVideoTool = new JobRunner<VideoConvertOptions>({
  id: 'video-convert',
  defaults: VIDEO_CONVERT_DEFAULTS,
  files: VIDEO_FILES,
  programs: () => ['ffmpeg'],
  canRun: ({ options }) => options.format !== '',
  storeAt: 'start',
  job: {
    kind: 'per-file',
    run: (file, options, job) =>
      mediaJob(job, (callbacks) => convertVideo(file.path, { ...options, ...callbacks })),
  },
  signal: (options, fileCount) => ({ fileCount, toFormat: options.format }),
  onListed(tool) {
    const { seenExtensions, options } = tool.state.get();
    tool.state.set({ options: { ...options, ...afterIntake(seenExtensions, options) } });
  },
});
