// Files and folders through the native file-system commands. Every path must lie in the
// calling window's file-system scope; a path outside it rejects with "forbidden path: " and
// the path. Relative paths need a `baseDir`. File bytes travel raw on the binary path of the
// bridge, never as JSON.
import { invoke, invokeBinary } from './core';
import { listen } from './event';
import type { BaseDirectory } from './path';

export interface FsOptions {
  /** Places a relative path below this folder; an absolute path ignores it. */
  baseDir?: BaseDirectory;
}

export interface WriteFileOptions extends FsOptions {
  /** Adds to the end instead of replacing the content. */
  append?: boolean;
  /** Creates a missing file (default true). */
  create?: boolean;
  /** Fails when the file already exists. */
  createNew?: boolean;
  /** Permission bits of a new file, e.g. 0o600. */
  mode?: number;
}

export interface MkdirOptions extends FsOptions {
  /** Creates missing parents too and accepts an existing folder. */
  recursive?: boolean;
  mode?: number;
}

export interface RemoveOptions extends FsOptions {
  /** Removes a folder with everything in it. */
  recursive?: boolean;
}

export interface RenameOptions {
  oldPathBaseDir?: BaseDirectory;
  newPathBaseDir?: BaseDirectory;
}

export interface CopyFileOptions {
  fromPathBaseDir?: BaseDirectory;
  toPathBaseDir?: BaseDirectory;
}

export interface OpenOptions extends FsOptions {
  /** The default when none of read, write and append is set. */
  read?: boolean;
  write?: boolean;
  append?: boolean;
  truncate?: boolean;
  create?: boolean;
  createNew?: boolean;
  mode?: number;
}

export interface WatchOptions extends FsOptions {
  /** Watches the folders below as well, including ones made later. */
  recursive?: boolean;
  /** `watch` only: how long the folder must stay quiet before the callback runs (ms). */
  delayMs?: number;
}

export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: Date | null;
  atime: Date | null;
  birthtime: Date | null;
  readonly: boolean;
  mode: number;
  uid: number;
  gid: number;
  dev: number;
  ino: number;
  nlink: number;
  rdev: number;
  blksize: number;
  blocks: number;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface WatchEvent {
  type: 'create' | 'modify' | 'remove' | 'rename' | 'attributes' | 'other';
  /** The affected path; for a rename the old and the new path. */
  paths: string[];
}

export type UnwatchFn = () => Promise<void>;

export enum SeekMode {
  Start = 0,
  Current = 1,
  End = 2,
}

// ---------------------------------------------------------------- metadata

interface RawFileInfo extends Omit<FileInfo, 'mtime' | 'atime' | 'birthtime'> {
  mtime: number | null;
  atime: number | null;
  birthtime: number | null;
}

const toDate = (ms: number | null): Date | null => (ms === null ? null : new Date(ms));

function toFileInfo(raw: RawFileInfo): FileInfo {
  return {
    ...raw,
    mtime: toDate(raw.mtime),
    atime: toDate(raw.atime),
    birthtime: toDate(raw.birthtime),
  };
}

// ---------------------------------------------------------------- whole files

/**
 * The whole file, up to 1 GiB (a larger one rejects with "failed to read <path>: the file is
 * larger than 1024 MiB").
 */
export async function readFile(path: string, options?: FsOptions): Promise<Uint8Array> {
  return new Uint8Array(await invokeBinary<ArrayBuffer>('plugin:fs|read_file', { path, options }));
}

/** The file as text; bytes that are not UTF-8 become U+FFFD. */
export const readTextFile = (path: string, options?: FsOptions): Promise<string> =>
  invoke<string>('plugin:fs|read_text_file', { path, options });

// Larger files go in parts of this size: neither side then ever holds a second whole copy.
export const WRITE_PART = 8 << 20;

/**
 * Writes `data` as the whole file. Without `append` the new content takes the file's place in one
 * step once it is all on disk: nobody sees it half written, and a failed write leaves the old
 * content (and a new file's name free). An existing file keeps its permission bits.
 */
export async function writeFile(
  path: string,
  data: Uint8Array | ArrayBuffer,
  options?: WriteFileOptions,
): Promise<void> {
  const bytes = data instanceof Uint8Array ? data : new Uint8Array(data);
  const write = (args: Record<string, unknown>, part: Uint8Array): Promise<unknown> =>
    invokeBinary('plugin:fs|write_file', args, part);
  if (bytes.byteLength <= WRITE_PART) {
    await write({ path, options }, bytes);
    return;
  }
  // The first part opens the write; the last one, without `more`, puts the file in place. A
  // part that fails ends the write on the native side, leaving nothing behind.
  const rid = await write({ path, options, more: true }, bytes.subarray(0, WRITE_PART));
  for (let start = WRITE_PART; start < bytes.byteLength; start += WRITE_PART) {
    const end = Math.min(start + WRITE_PART, bytes.byteLength);
    await write({ rid, more: end < bytes.byteLength }, bytes.subarray(start, end));
  }
}

export async function writeTextFile(
  path: string,
  data: string,
  options?: WriteFileOptions,
): Promise<void> {
  await invoke('plugin:fs|write_text_file', { path, data, options });
}

/**
 * The lines of a text file, without their line ends, read in batches as the loop goes on.
 * Leaving the loop early closes the file.
 */
export async function readTextFileLines(
  path: string,
  options?: FsOptions,
): Promise<AsyncIterableIterator<string>> {
  const rid = await invoke<number>('plugin:fs|read_text_file_lines', { path, options });
  return lines(rid);
}

async function* lines(rid: number): AsyncIterableIterator<string> {
  let done = false;
  try {
    while (!done) {
      const batch = await invoke<{ lines: string[]; done: boolean }>(
        'plugin:fs|read_text_file_lines_next',
        { rid },
      );
      done = batch.done;
      yield* batch.lines;
    }
  } finally {
    // The native side lets go of a reader that reached the end by itself.
    if (!done) await closeResource(rid).catch(() => undefined);
  }
}

// ---------------------------------------------------------------- entries

/** False only when nothing is there; a path outside the scope rejects. */
export const exists = (path: string, options?: FsOptions): Promise<boolean> =>
  invoke<boolean>('plugin:fs|exists', { path, options });

export async function mkdir(path: string, options?: MkdirOptions): Promise<void> {
  await invoke('plugin:fs|mkdir', { path, options });
}

/** Removes a file, a link (never what it leads to) or an empty folder. */
export async function remove(path: string, options?: RemoveOptions): Promise<void> {
  await invoke('plugin:fs|remove', { path, options });
}

export async function rename(
  oldPath: string,
  newPath: string,
  options?: RenameOptions,
): Promise<void> {
  await invoke('plugin:fs|rename', { oldPath, newPath, options });
}

/**
 * Moves `oldPath` to `newPath` only when nothing (file, folder or link) has that name: false
 * then, with nothing changed, so the caller tries its next name. Across file systems a file is
 * copied and named only once whole, then its source is removed; a folder is not moved there.
 */
export function renameNoReplace(
  oldPath: string,
  newPath: string,
  options?: RenameOptions,
): Promise<boolean> {
  return invoke<boolean>('plugin:fs|rename', {
    oldPath,
    newPath,
    options: { ...options, noReplace: true },
  });
}

/**
 * Moves `path` to the user's trash where its file system has one (as the file managers do),
 * else removes it; answers which.
 */
export function moveToTrash(path: string, options?: RemoveOptions): Promise<'trashed' | 'deleted'> {
  return invoke<'trashed' | 'deleted'>('plugin:fs|remove', {
    path,
    options: { ...options, trash: true },
  });
}

/** Copies a file's content, replacing what is at `toPath`. */
export async function copyFile(
  fromPath: string,
  toPath: string,
  options?: CopyFileOptions,
): Promise<void> {
  await invoke('plugin:fs|copy_file', { fromPath, toPath, options });
}

/** The entries of a folder, by name. */
export const readDir = (path: string, options?: FsOptions): Promise<DirEntry[]> =>
  invoke<DirEntry[]>('plugin:fs|read_dir', { path, options });

/** Metadata of what the path leads to, links followed. */
export async function stat(path: string, options?: FsOptions): Promise<FileInfo> {
  return toFileInfo(await invoke<RawFileInfo>('plugin:fs|stat', { path, options }));
}

/** Metadata of the entry itself: a link is reported as a link. */
export async function lstat(path: string, options?: FsOptions): Promise<FileInfo> {
  return toFileInfo(await invoke<RawFileInfo>('plugin:fs|lstat', { path, options }));
}

/** Cuts the file to `len` bytes (default 0), or extends it with zeros. */
export async function truncate(path: string, len?: number, options?: FsOptions): Promise<void> {
  await invoke('plugin:fs|truncate', { path, len, options });
}

// ---------------------------------------------------------------- open files

const closeResource = (rid: number): Promise<void> =>
  invoke<void>('plugin:resources|close', { rid });

/** An open file of this window. It closes with `close()` or when the window goes. */
export class FileHandle {
  constructor(readonly rid: number) {}

  /** Fills `buffer` from the current position; the count read, or null at the end. */
  async read(buffer: Uint8Array): Promise<number | null> {
    if (buffer.length === 0) return 0;
    const bytes = new Uint8Array(
      await invokeBinary<ArrayBuffer>('plugin:fs|read', { rid: this.rid, len: buffer.length }),
    );
    buffer.set(bytes);
    return bytes.length === 0 ? null : bytes.length;
  }

  /** Writes all of `data` at the current position; the count written. */
  write(data: Uint8Array): Promise<number> {
    return invokeBinary<number>('plugin:fs|write', { rid: this.rid }, data);
  }

  /** Moves the position; the new position from the start. */
  seek(offset: number, whence: SeekMode): Promise<number> {
    return invoke<number>('plugin:fs|seek', { rid: this.rid, offset, whence });
  }

  async stat(): Promise<FileInfo> {
    return toFileInfo(await invoke<RawFileInfo>('plugin:fs|fstat', { rid: this.rid }));
  }

  async truncate(len?: number): Promise<void> {
    await invoke('plugin:fs|ftruncate', { rid: this.rid, len });
  }

  close(): Promise<void> {
    return closeResource(this.rid);
  }
}

export async function open(path: string, options?: OpenOptions): Promise<FileHandle> {
  return new FileHandle(await invoke<number>('plugin:fs|open', { path, options }));
}

/** Opens a file for reading and writing, created or emptied. */
export async function create(path: string, options?: FsOptions): Promise<FileHandle> {
  return new FileHandle(await invoke<number>('plugin:fs|create', { path, options }));
}

// ---------------------------------------------------------------- watching

const watchEvent = (rid: number): string => `fs://watch/${rid}`;

/** Calls `callback` for every change under `paths` as it happens. */
export async function watchImmediate(
  paths: string | string[],
  callback: (event: WatchEvent) => void,
  options: WatchOptions = {},
): Promise<UnwatchFn> {
  const { baseDir, recursive } = options;
  const rid = await invoke<number>('plugin:fs|watch', {
    paths: typeof paths === 'string' ? [paths] : paths,
    options: { baseDir, recursive },
  });
  // The native side emits only after it answered, so nothing is missed here.
  const unlisten = await listen<WatchEvent>(watchEvent(rid), (event) => callback(event.payload));
  return async () => {
    unlisten();
    await invoke('plugin:fs|unwatch', { rid });
  };
}

/**
 * Calls `callback` with the changes under `paths` once they stop for `delayMs` (default
 * 2000 ms), so a burst of writes gives one call.
 */
export async function watch(
  paths: string | string[],
  callback: (events: WatchEvent[]) => void,
  options: WatchOptions = {},
): Promise<UnwatchFn> {
  const delay = options.delayMs ?? 2000;
  let pending: WatchEvent[] = [];
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stop = await watchImmediate(
    paths,
    (event) => {
      pending.push(event);
      clearTimeout(timer);
      timer = setTimeout(() => {
        const batch = pending;
        pending = [];
        callback(batch);
      }, delay);
    },
    options,
  );
  return async () => {
    clearTimeout(timer);
    pending = [];
    await stop();
  };
}

/**
 * The system's error number a native file or process command failed with: its texts end in
 * "(os error N)". None for a refusal of the scope or any other failure of the command.
 */
export function osErrorOf(failure: unknown): number | undefined {
  const found = /\(os error (\d+)\)$/.exec(
    String(failure instanceof Error ? failure.message : failure),
  );
  return found === null ? undefined : Number(found[1]);
}

/** Whether a command refused a path outside the calling window's scope. */
export const isForbidden = (failure: unknown): boolean =>
  String(failure instanceof Error ? failure.message : failure).startsWith('forbidden path: ');
