// The files a tool lists: what a row holds, and how a path taken in becomes one.
import { fs } from '../../framework';
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { hideFromLog } from '../../common/logPaths';
import { nameOf } from '../../common/paths';
import type { ImageSize } from '../../engine/image';

/** One listed file and what its job made of it. */
export interface ListedFile {
  readonly name: string;
  readonly path: string;
  readonly size: number;
  /** The asset address the row shows, when the tool shows pictures. */
  readonly preview?: string;
  /** A temporary picture of the row's own (a video's first frame): it goes with the row. */
  readonly thumbnail?: string;
  /** A video's length in seconds, when the tool reads it (0: unknown). */
  readonly duration?: number;
  /** The picture's size, orientation applied, when it could be read. */
  readonly dimensions?: ImageSize;
  /** Why the picture's size could not be read. */
  readonly unmeasured?: string;
  /** The document is encrypted: the tools that rewrite its pages cannot open it. */
  readonly encrypted?: boolean;
  /** Its job has ended, in whatever way. */
  readonly completed: boolean;
  /** The size of what its job made: so far while it runs, then of the output. */
  readonly convertedSize: number;
  /** 0 to 100 while a job that reports progress runs. */
  readonly progress: number;
  /** Its job was stopped by the user. */
  readonly canceled: boolean;
  /** Why its job failed, in one plain sentence. */
  readonly error?: string;
  /** What the program said of the failure, its paths replaced (the tooltip of the row). */
  readonly errorDetail?: string;
  /** Why the original is still there although its removal was asked for. */
  readonly note?: string;
  /** What its job made (the first output, when it made several). */
  readonly output?: string;
}

/** What a tool reads of a file beyond its name and size. */
export type FileExtras = Pick<
  ListedFile,
  'preview' | 'thumbnail' | 'duration' | 'dimensions' | 'unmeasured' | 'encrypted'
>;

/** Why a path taken in is not listed (or not shown). */
export interface IntakeNotice {
  readonly text: string;
  /** The extension of a file of a kind the tool does not open, shown in its red tag. */
  readonly unsupported?: string;
}

/** A row before its first job, and again after a reset. */
export const FRESH = {
  completed: false,
  convertedSize: 0,
  progress: 0,
  canceled: false,
  error: undefined,
  errorDetail: undefined,
  note: undefined,
  output: undefined,
} as const;

/**
 * The size of a file taken in by a drop, the dialog or a request, or why it cannot be taken:
 * a folder (its files must be added themselves), something else that is no file, or a path
 * that cannot be read (it went away since).
 */
export async function statusOf(path: string): Promise<{ size: number } | IntakeNotice> {
  const name = nameOf(path);
  hideFromLog({ files: [path] });
  try {
    const status = await fs.stat(path);
    if (status.isDirectory) return { text: `${name} is a folder: add the files inside it.` };
    if (!status.isFile) return { text: `${name} is not a file.` };
    return { size: status.size };
  } catch (failure) {
    error(`Could not read ${path}: ${getErrorMessage(failure)}`);
    return { text: `${name} could not be read.` };
  }
}

/** The row of `path`, or why it is not listed. */
export async function readFile(
  path: string,
  describe?: (path: string) => Promise<FileExtras>,
): Promise<{ file: ListedFile } | { notice: IntakeNotice }> {
  const status = await statusOf(path);
  if (!('size' in status)) return { notice: status };
  try {
    const extras = describe === undefined ? {} : await describe(path);
    return { file: { name: nameOf(path), path, size: status.size, ...extras, ...FRESH } };
  } catch (failure) {
    error(`Could not read ${path}: ${getErrorMessage(failure)}`);
    return { notice: { text: `${nameOf(path)} could not be read.` } };
  }
}

/**
 * The reduction figures of a run, or none when there is nothing to compare: no output, or
 * inputs of no size at all (a share of nothing is no number).
 */
export function reductionOf(
  originalTotal: number,
  newTotal: number,
): { sizeReduction: number; percentageReduction: number } {
  if (newTotal <= 0 || originalTotal <= 0) return { sizeReduction: 0, percentageReduction: 0 };
  const sizeReduction = originalTotal - newTotal;
  return { sizeReduction, percentageReduction: (sizeReduction / originalTotal) * 100 };
}
