// Files and folders through the native file-system commands. Every path must lie in the
// calling window's file-system scope; a path outside it rejects with "forbidden path: " and
// the path. Relative paths need a `baseDir`.
import { invoke } from './core';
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

// ---------------------------------------------------------------- bytes on the bridge

interface EncodedBytes {
  base64: string;
}

interface RawFileInfo extends Omit<FileInfo, 'mtime' | 'atime' | 'birthtime'> {
  mtime: number | null;
  atime: number | null;
  birthtime: number | null;
}

// Large enough to be quick, small enough for the argument limit of fromCharCode.
const CHUNK = 0x8000;

/** Base64 text of `bytes`, the form in which bytes cross the bridge. */
export function encodeBytes(bytes: Uint8Array): EncodedBytes {
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  }
  return { base64: btoa(binary) };
}

/** The bytes of a base64 answer of the native side. */
export function decodeBytes(encoded: EncodedBytes): Uint8Array {
  const binary = atob(encoded.base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

const toBytes = (data: Uint8Array | ArrayBuffer): Uint8Array =>
  data instanceof Uint8Array ? data : new Uint8Array(data);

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

export async function readFile(path: string, options?: FsOptions): Promise<Uint8Array> {
  return decodeBytes(await invoke<EncodedBytes>('plugin:fs|read_file', { path, options }));
}

/** The file as text; bytes that are not UTF-8 become U+FFFD. */
export const readTextFile = (path: string, options?: FsOptions): Promise<string> =>
  invoke<string>('plugin:fs|read_text_file', { path, options });

export async function writeFile(
  path: string,
  data: Uint8Array | ArrayBuffer,
  options?: WriteFileOptions,
): Promise<void> {
  await invoke('plugin:fs|write_file', { path, data: encodeBytes(toBytes(data)), options });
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
    const bytes = decodeBytes(
      await invoke<EncodedBytes>('plugin:fs|read', { rid: this.rid, len: buffer.length }),
    );
    buffer.set(bytes);
    return bytes.length === 0 ? null : bytes.length;
  }

  /** Writes all of `data` at the current position; the count written. */
  write(data: Uint8Array): Promise<number> {
    return invoke<number>('plugin:fs|write', { rid: this.rid, data: encodeBytes(data) });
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
