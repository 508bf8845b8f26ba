// The Batch Rename tool's data and run, kept for the life of the tool window. Its options are
// never stored and it never starts by itself.
import { error, info } from '../../../common/log';
import { nameOf } from '../../../common/paths';
import { JobRunner } from '../../kit/runner';
import {
  actionReady,
  nameProblem,
  previewNames,
  RENAME_DEFAULTS,
  splitName,
  type RenameOptions,
} from './preview';
import { renameFiles } from './renameFiles';

const folderOf = (path: string): string => path.slice(0, path.lastIndexOf('/'));

export const batchRenameTool = new JobRunner<RenameOptions>({
  id: 'batch-rename',
  defaults: RENAME_DEFAULTS,
  files: { extensions: [], runsAll: true },
  stored: false,
  canRun: ({ options }) => actionReady(options),
  job: {
    kind: 'plan',
    // The new name shown under each file, drawn anew (dates, random ids) at every change.
    plan: (files, options) => {
      const names = previewNames(
        files.map((file) => file.name),
        options,
        new Date(),
      );
      return files.map((file, index) => ({ path: file.path, target: names[index] ?? '' }));
    },
    apply: (plan, _options, signal) =>
      renameFiles(
        plan.map((entry) => ({
          from: entry.path,
          to: `${folderOf(entry.path)}/${entry.target}`,
          problem: nameProblem(entry.target),
        })),
        signal,
      ).map(async (renamed) => ({ path: await renamed, size: 0 })),
  },
  onStart(tool) {
    info(`Renaming ${tool.state.get().plan.length} files...`);
  },
  onJobFailure(failure, path) {
    if (failure.kind !== 'cancelled') {
      error(`Error renaming ${splitName(nameOf(path)).name}: ${failure.message}`);
    }
  },
});

/**
 * "Re-add files": every renamed file listed under its new name, the others as they were, and
 * the options back to their defaults, so the same files can be renamed again.
 */
export function syncFiles(): void {
  batchRenameTool.adoptOutputs();
  batchRenameTool.setOptions(RENAME_DEFAULTS);
}

/** A change in the form; after a run the files are first listed anew under their names. */
export function changeOptions(change: Partial<RenameOptions>): void {
  if (batchRenameTool.state.get().processComplete) syncFiles();
  batchRenameTool.setOptions(change);
}
