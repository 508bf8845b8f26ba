// Convert Audio: its options and its targets.
import { commonDefaults, type CommonOptions } from '../../kit/jobs';
import { firstEnabled, targetChoices, type TargetChoice } from '../../kit/mediaRun';

export interface ConvertAudioOptions extends CommonOptions {
  readonly format: string;
}

export const CONVERT_AUDIO_DEFAULTS: ConvertAudioOptions = {
  ...commonDefaults('-converted'),
  format: 'mp3',
};

export const AUDIO_TARGETS = [
  { label: 'MP3', value: 'mp3' },
  { label: 'WAV', value: 'wav' },
  { label: 'M4A', value: 'm4a' },
  { label: 'AAC', value: 'aac' },
  { label: 'OGG', value: 'ogg' },
] as const;

/** The targets, those disabled that a listed file already has. */
export const audioTargets = (seenExtensions: readonly string[]): TargetChoice[] =>
  targetChoices(AUDIO_TARGETS, seenExtensions);

/** The target after an intake: the first one still enabled, else MP3. */
export const audioTargetAfterIntake = (seenExtensions: readonly string[]): string =>
  firstEnabled(audioTargets(seenExtensions), 'mp3');
