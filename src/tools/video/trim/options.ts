// Trim Video: its options, the range among them.
import { durationToSeconds, formatDuration } from '../../../engine/video';
import { commonDefaults, type CommonOptions } from '../../kit/jobs';

export interface VideoTrimOptions extends CommonOptions {
  /** Copy nothing: encode the stretch anew, cut exactly. */
  readonly reEncode: boolean;
  /** Leave the sound out. */
  readonly mute: boolean;
  readonly startDuration: string;
  readonly endDuration: string;
}

export const VIDEO_TRIM_DEFAULTS: VideoTrimOptions = {
  ...commonDefaults('-trimmed'),
  reEncode: false,
  mute: false,
  startDuration: '00:00:00',
  endDuration: '00:00:00',
};

/** The range over a whole video of `duration` seconds. */
export const wholeRange = (
  duration: number,
): Pick<VideoTrimOptions, 'startDuration' | 'endDuration'> => ({
  startDuration: '00:00:00',
  endDuration: formatDuration(duration),
});

/** The trimmed length as the Duration field shows it: a range running backwards shows none. */
export function trimmedLength(options: Pick<VideoTrimOptions, 'startDuration' | 'endDuration'>) {
  const seconds = durationToSeconds(options.endDuration) - durationToSeconds(options.startDuration);
  return formatDuration(Math.max(seconds, 0));
}

export const RE_ENCODE_TIP =
  'Re-encoding processes the video again, ensuring precise trimming and potentially improving compatibility with different devices. Note that this is slower.';
