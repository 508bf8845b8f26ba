// Renaming the listed files in place. Every move refuses to replace what is at its target (the
// native no-replace rename), so even a file that appears while the run goes on is never lost;
// the order of the moves comes from decideRenames.
import { randomId } from '../../../common/ids';
import { nameOf } from '../../../common/paths';
import { RunFailure } from '../../../engine/failure';
import { failureSentence, removalReason } from '../../../engine/failureSentence';
import { fs } from '../../../framework';
import { decideRenames, type RenameStep } from './renameOrder';

/** Moves `from` to `to` unless something is there; fails with a sentence for the row. */
async function move(from: string, to: string): Promise<void> {
  let moved: boolean;
  try {
    moved = await fs.renameNoReplace(from, to);
  } catch (failure) {
    // Said of the file the row names; the file service's words go to the tooltip and the log.
    throw RunFailure.shown(
      `This file could not be renamed${removalReason(failure)}`,
      RunFailure.from(failure).message,
    );
  }
  if (!moved) throw RunFailure.shown(`${nameOf(to)} already exists.`);
}

/** Moves the file at `from` to a free name of its own beside it; answers that path. */
async function stepAside(from: string): Promise<string> {
  for (let attempt = 0; ; attempt += 1) {
    // Not a hidden name: the file-system scope of the pages does not reach those.
    const aside = `${from}.${randomId(8)}.renaming`;
    try {
      await move(from, aside);
      return aside;
    } catch (failure) {
      if (attempt >= 2) throw failure;
    }
  }
}

async function present(steps: readonly RenameStep[]): Promise<Set<string>> {
  const targets = [
    ...new Set(steps.filter((step) => step.problem === undefined).map((step) => step.to)),
  ];
  const found = await Promise.all(targets.map((path) => fs.exists(path)));
  return new Set(targets.filter((_, index) => found[index] === true));
}

type Aside = { readonly path: string } | { readonly failure: unknown } | undefined;

/**
 * Renames every step's file; one outcome per step, in order: its new path, or why it keeps its
 * old one. A file whose name another rename takes first steps aside; once all have, each file
 * gets its new name, and one that cannot goes back to its old name.
 */
export function renameFiles(steps: readonly RenameStep[], signal?: AbortSignal): Promise<string>[] {
  const decided = (async () => {
    if (signal?.aborted === true) throw RunFailure.cancelled();
    const there = await present(steps);
    return decideRenames(steps, (path) => there.has(path));
  })();
  const asides: Promise<readonly Aside[]> = decided.then((decisions) =>
    Promise.all(
      steps.map((step, index) => {
        const decision = decisions[index];
        if (decision?.kind !== 'move' || !decision.aside) return undefined;
        return stepAside(step.from).then(
          (path) => ({ path }),
          (failure: unknown) => ({ failure }),
        );
      }),
    ),
  );
  // Awaited by every step that moves; a failed decision fails every step by itself.
  asides.catch(() => undefined);

  return steps.map(async (step, index) => {
    const decision = (await decided)[index];
    if (decision === undefined || decision.kind === 'refused') {
      throw RunFailure.shown(decision?.reason ?? 'Not renamed.');
    }
    if (decision.kind === 'same') return step.from;
    const aside = (await asides)[index];
    if (aside !== undefined && 'failure' in aside) throw RunFailure.from(aside.failure);
    const source = aside?.path ?? step.from;
    try {
      await move(source, step.to);
      return step.to;
    } catch (failure) {
      if (source === step.from) throw failure;
      try {
        await move(source, step.from);
      } catch {
        const said = RunFailure.from(failure);
        throw RunFailure.shown(
          `${failureSentence(said)} It is now named ${nameOf(source)}.`,
          `${said.message} It is now named ${source}.`,
        );
      }
      throw failure;
    }
  });
}
