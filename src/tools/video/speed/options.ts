// Change Speed: its options and speeds.
import { commonDefaults, type CommonOptions } from '../../kit/jobs';

export interface VideoSpeedOptions extends CommonOptions {
  /** The playback factor: 1 leaves the speed as it is. */
  readonly speed: number;
}

export const VIDEO_SPEED_DEFAULTS: VideoSpeedOptions = {
  ...commonDefaults('-speed-changed'),
  speed: 1,
};

export const SPEEDS = [
  { label: '0.25', value: 0.25 },
  { label: '0.5', value: 0.5 },
  { label: '0.75', value: 0.75 },
  { label: 'Normal', value: 1 },
  { label: '1.25', value: 1.25 },
  { label: '1.5', value: 1.5 },
  { label: '1.75', value: 1.75 },
  { label: '2', value: 2 },
  { label: '3', value: 3 },
  { label: '4', value: 4 },
] as const;

/** "1 video speed changed." / "2 videos speed changed." */
export const speedChangedText = (count: number): string =>
  `${count} video${count === 1 ? '' : 's'} speed changed.`;
