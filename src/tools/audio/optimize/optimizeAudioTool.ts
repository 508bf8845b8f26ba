// The Optimize Audio tool's data and run, kept for the life of the tool window.
import { optimizeAudio, SUPPORTED_AUDIO_FORMATS } from '../../../engine/audio';
import { mediaJob } from '../../kit/engineJobs';
import { commonDefaults, type CommonOptions } from '../../kit/jobs';
import { JobRunner } from '../../kit/runner';

/** What Optimize Audio takes: every audio format but M4A. */
export const OPTIMIZED_AUDIO_FORMATS = SUPPORTED_AUDIO_FORMATS.filter((format) => format !== 'm4a');

export const optimizeAudioTool = new JobRunner<CommonOptions>({
  id: 'audio-optimize',
  defaults: commonDefaults('-optimized'),
  files: { extensions: OPTIMIZED_AUDIO_FORMATS },
  programs: () => ['ffmpeg'],
  storeAt: 'start',
  job: {
    kind: 'per-file',
    run: (file, options, job) =>
      mediaJob(job, (callbacks) => optimizeAudio(file.path, { ...options, ...callbacks })),
  },
});
