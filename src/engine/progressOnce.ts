// A job's progress reaches 100 exactly once: the first line that gets there passes, later
// ones do not, and a successful job that never got there reports it at its end.

export interface ProgressOnce<A extends unknown[]> {
  report(percentage: number, ...rest: A): void;
  /** The job succeeded: 100 now, unless it was reported already. */
  complete(...rest: A): void;
}

export function progressOnce<A extends unknown[]>(
  report: (percentage: number, ...rest: A) => void,
): ProgressOnce<A> {
  let reached = false;
  return {
    report(percentage, ...rest) {
      if (percentage >= 100) {
        if (reached) return;
        reached = true;
      }
      report(percentage, ...rest);
    },
    complete(...rest) {
      if (reached) return;
      reached = true;
      report(100, ...rest);
    },
  };
}
