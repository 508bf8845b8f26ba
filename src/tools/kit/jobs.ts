// The kinds of job a tool runs, and what a job is given and answers. A tool names one kind; the
// job runner (runner.ts) gives every kind the same life cycle.
import { SAME_FOLDER, type SuffixOption } from '../../common/paths';
import type { ListedFile } from './files';

/** The options every file tool has. */
export interface CommonOptions {
  readonly suffix: SuffixOption;
  readonly outputFolder: string;
  readonly removeOriginal: boolean;
}

/** The common options of a tool whose outputs carry `suffix` ("-converted"). */
export const commonDefaults = (suffix: string): CommonOptions => ({
  suffix: { enabled: true, value: suffix },
  outputFolder: SAME_FOLDER,
  removeOriginal: false,
});

/** What one job is given besides its input and the options. */
export interface JobContext {
  /**
   * The job's stop: its row's stop button, "Cancel" for all, or a newer run. Pass it to the
   * engine, which then starts nothing more and puts nothing in place.
   */
  readonly signal: AbortSignal;
  /** Progress of a job that reports it: 0 to 100, and the size its output has reached. */
  readonly progress: (percentage: number, newSize?: number) => void;
}

/** What one job made. */
export interface JobOutput {
  readonly path: string;
  readonly size: number;
  /** Why an original the user wanted gone is still there. */
  readonly note?: string;
}

/** One step of a plan over the whole list: the listed file and what becomes of it. */
export interface PlanEntry {
  /** The listed file's path. */
  readonly path: string;
  /** What the tool makes of it (a new name, shown under the file before the run). */
  readonly target: string;
}

export type JobKind<O, E = undefined> =
  /** One job per listed file, all at once (the image tools; with progress, the video tools). */
  | {
      readonly kind: 'per-file';
      readonly run: (file: ListedFile, options: O, job: JobContext) => Promise<JobOutput>;
    }
  /** One job per listed file, each making several outputs (split). */
  | {
      readonly kind: 'one-to-many';
      readonly run: (
        file: ListedFile,
        options: O,
        job: JobContext,
      ) => Promise<readonly JobOutput[]>;
    }
  /** One job for all the listed files together, making one output (merge). */
  | {
      readonly kind: 'many-to-one';
      readonly run: (
        files: readonly ListedFile[],
        options: O,
        job: JobContext,
      ) => Promise<JobOutput>;
    }
  /** No files: one job for the address the user gave (downloads). */
  | {
      readonly kind: 'address';
      readonly run: (address: string, options: O, job: JobContext) => Promise<JobOutput>;
    }
  /**
   * A plan over the whole list, shown before the run and kept as shown (rename). It is applied
   * as a whole, since one step may wait for another (two files that swap names), and answers
   * one outcome per entry, in plan order; each entry ends on its row as its own job.
   */
  | {
      readonly kind: 'plan';
      readonly plan: (files: readonly ListedFile[], options: O) => readonly PlanEntry[];
      readonly apply: (
        plan: readonly PlanEntry[],
        options: O,
        signal: AbortSignal,
      ) => readonly Promise<JobOutput>[];
    }
  /** One file shown as a preview, with the user's edit of it (flip, rotate, crop, trim). */
  | {
      readonly kind: 'single';
      readonly run: (file: ListedFile, options: O, edit: E, job: JobContext) => Promise<JobOutput>;
    };
