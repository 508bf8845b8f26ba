// The Convert Audio tool's data and run, kept for the life of the tool window.
import { convertAudio } from '../../../engine/audio';
import { SUPPORTED_AUDIO_FORMATS } from '../../../engine/formats';
import { mediaJob } from '../../kit/engineJobs';
import { JobRunner } from '../../kit/runner';
import {
  audioTargetAfterIntake,
  CONVERT_AUDIO_DEFAULTS,
  type ConvertAudioOptions,
} from './options';

export const convertAudioTool = new JobRunner<ConvertAudioOptions>({
  id: 'audio-convert',
  defaults: CONVERT_AUDIO_DEFAULTS,
  files: { extensions: SUPPORTED_AUDIO_FORMATS },
  programs: () => ['ffmpeg'],
  storeAt: 'start',
  canRun: ({ options }) => options.format !== '',
  signal: (options, fileCount) => ({ fileCount, toFormat: options.format }),
  job: {
    kind: 'per-file',
    run: (file, options, job) =>
      mediaJob(job, (callbacks) => convertAudio(file.path, { ...options, ...callbacks })),
  },
  onListed(tool) {
    const { seenExtensions, options } = tool.state.get();
    tool.state.set({ options: { ...options, format: audioTargetAfterIntake(seenExtensions) } });
  },
});
