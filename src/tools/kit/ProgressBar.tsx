import { cn } from '../../common/cn';

export interface ProgressBarProps {
  /** Per cent done; none or 0 shows a sweep, for work whose share is not known yet. */
  progress?: number;
  height?: string;
  rounded?: boolean;
  /** Width changes glide instead of jumping. */
  animate?: boolean;
}

/** The share of the bar that is filled: 0 to 100, nothing for an unknown share. */
export const filledShare = (progress: number | undefined): number | undefined =>
  progress === undefined || !(progress > 0) ? undefined : Math.min(progress, 100);

/** A grey track with a blue bar of the share done, or a sweep while the share is unknown. */
export function ProgressBar({
  progress,
  height = '4px',
  rounded = true,
  animate = true,
}: ProgressBarProps) {
  const share = filledShare(progress);
  const round = rounded ? 'rounded-full' : undefined;
  return (
    <div
      className={cn('relative w-full overflow-hidden bg-white/15', round)}
      style={{ height }}
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={share}
      data-progress={share ?? ''}
    >
      {share === undefined ? (
        <div className={cn('progress-loading h-full w-full bg-primary/50', round)} />
      ) : (
        <div
          className={cn('h-full bg-primary', round, animate && 'transition-[width] duration-200')}
          style={{ width: `${share}%` }}
        />
      )}
    </div>
  );
}
