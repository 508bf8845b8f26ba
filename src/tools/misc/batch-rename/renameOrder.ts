// Which renames of one run go ahead, and which must first step aside: a pure decision over the
// whole list, so that no rename ever lands on a file that is there, also on one that another
// rename of the run makes, while files that swap names (a -> b, b -> a) both get theirs.

export interface RenameStep {
  /** The file's path now. */
  readonly from: string;
  /** Its path after the rename. */
  readonly to: string;
  /** Why its new name cannot be given at all. */
  readonly problem?: string;
}

export type RenameDecision =
  /** The new name is the old one: nothing to do, and it counts as renamed. */
  | { readonly kind: 'same' }
  /**
   * Renamed. `aside`: another rename lands on this file's name, so it first moves to a name of
   * its own and gets its new name once every such file has stepped aside.
   */
  | { readonly kind: 'move'; readonly aside: boolean }
  | { readonly kind: 'refused'; readonly reason: string };

const nameOf = (path: string): string => path.slice(path.lastIndexOf('/') + 1);

/**
 * The decision for every step, in list order. `exists` tells whether something is at a path
 * now. A target is free when nothing is there, or when the file there is renamed away in this
 * run; of two steps with one target the first in the list wins. A file that stays where it is
 * (refused, or renamed to itself) keeps its name taken, and steps onto it are refused in turn.
 */
export function decideRenames(
  steps: readonly RenameStep[],
  exists: (path: string) => boolean,
): RenameDecision[] {
  const decisions: RenameDecision[] = steps.map((step) =>
    step.problem !== undefined
      ? { kind: 'refused', reason: step.problem }
      : step.to === step.from
        ? { kind: 'same' }
        : { kind: 'move', aside: false },
  );
  let moving = steps.flatMap((_, index) => (decisions[index]?.kind === 'move' ? [index] : []));
  for (;;) {
    const leaving = new Set(moving.map((index) => steps[index]?.from));
    const claimed = new Set<string>();
    const refused = new Map<number, string>();
    for (const index of moving) {
      const to = steps[index]?.to ?? '';
      if (exists(to) && !leaving.has(to)) refused.set(index, `${nameOf(to)} already exists.`);
      else if (claimed.has(to)) refused.set(index, `Another file is renamed to ${nameOf(to)}.`);
      else claimed.add(to);
    }
    if (refused.size === 0) break;
    for (const [index, reason] of refused) decisions[index] = { kind: 'refused', reason };
    moving = moving.filter((index) => !refused.has(index));
  }
  const landing = new Set(moving.map((index) => steps[index]?.to));
  for (const index of moving) {
    decisions[index] = { kind: 'move', aside: landing.has(steps[index]?.from) };
  }
  return decisions;
}
