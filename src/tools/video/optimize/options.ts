// Optimize Video: its options and qualities.
import { commonDefaults, type CommonOptions } from '../../kit/jobs';

export interface VideoOptimizeOptions extends CommonOptions {
  /** very-high, high, medium, low or very-low. */
  readonly quality: string;
}

export const VIDEO_OPTIMIZE_DEFAULTS: VideoOptimizeOptions = {
  ...commonDefaults('-optimized'),
  quality: 'medium',
};

export const QUALITIES = [
  { label: 'Very High', value: 'very-high' },
  { label: 'High', value: 'high' },
  { label: 'Medium', value: 'medium' },
  { label: 'Low', value: 'low' },
  { label: 'Very Low', value: 'very-low' },
] as const;
