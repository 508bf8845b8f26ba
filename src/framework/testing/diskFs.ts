/// <reference types="node" />
// Test support: the file-system commands of a fake bridge acting on the real disk (a scratch
// folder of the test), so that page code meets real names, real races and real errors.
import * as nodeFs from 'node:fs/promises';
import type { FakeBridge } from './fakeBridge';

export interface DiskFsOptions {
  /** Paths starting with one of these are outside the window's scope: every command refuses. */
  readonly forbidden?: readonly string[];
  /** Milliseconds each existence test waits before it looks (to widen races). */
  readonly existsDelayMs?: number;
  /** A command and path prefix that fail with a text, to inject a failure at one step. */
  readonly failures?: ReadonlyArray<{ cmd: string; prefix: string; text: string }>;
  /**
   * The user's trash (a folder with files/ and info/, as the freedesktop trash): a removal to
   * the trash moves the entry there. Without it, the file system has no trash and such a
   * removal deletes.
   */
  readonly trash?: string;
}

type Args = Record<string, unknown>;

const sleep = (ms: number): Promise<void> => new Promise((resolve) => setTimeout(resolve, ms));

/** Installs the fs commands on `fw`; answers like the native side: texts on failure. */
export function installDiskFs(fw: FakeBridge, options: DiskFsOptions = {}): void {
  const check = (cmd: string, first: unknown, second: unknown = first): [string, string] => {
    const texts: [string, string] = [String(first), String(second)];
    for (const path of texts) {
      if (options.forbidden?.some((prefix) => path.startsWith(prefix))) {
        throw `forbidden path: ${path}`;
      }
      const failure = options.failures?.find((f) => f.cmd === cmd && path.startsWith(f.prefix));
      if (failure !== undefined) throw failure.text;
    }
    return texts;
  };
  const handle = (cmd: string, body: (args: Args, bytes?: Uint8Array) => Promise<unknown>): void =>
    fw.handle(`plugin:fs|${cmd}`, async (args, bytes) => {
      try {
        return await body(args, bytes);
      } catch (failure) {
        if (typeof failure === 'string') throw failure;
        const error = failure as NodeJS.ErrnoException;
        // The native side ends its texts with the system's error number.
        const number = error.errno === undefined ? '' : ` (os error ${Math.abs(error.errno)})`;
        throw `failed to ${cmd} ${String(args.path ?? args.oldPath ?? args.fromPath)}: ${error.message}${number}`;
      }
    });
  const opts = (args: Args): Args => (args.options ?? {}) as Args;

  handle('exists', async (args) => {
    const [path] = check('exists', args.path);
    if (options.existsDelayMs) await sleep(options.existsDelayMs);
    return nodeFs.stat(path).then(
      () => true,
      () => false,
    );
  });
  handle('mkdir', async (args) => {
    const [path] = check('mkdir', args.path);
    await nodeFs.mkdir(path, { recursive: opts(args).recursive === true });
    return null;
  });
  handle('remove', async (args) => {
    const [path] = check('remove', args.path);
    const info = await nodeFs.lstat(path);
    if (opts(args).trash === true && options.trash !== undefined) {
      const name = path.slice(path.lastIndexOf('/') + 1);
      await nodeFs.mkdir(`${options.trash}/info`, { recursive: true });
      await nodeFs.mkdir(`${options.trash}/files`, { recursive: true });
      await nodeFs.writeFile(`${options.trash}/info/${name}.trashinfo`, `Path=${path}\n`);
      await nodeFs.rename(path, `${options.trash}/files/${name}`);
      return 'trashed';
    }
    if (info.isDirectory()) {
      await (opts(args).recursive === true
        ? nodeFs.rm(path, { recursive: true })
        : nodeFs.rmdir(path));
    } else {
      await nodeFs.unlink(path);
    }
    return opts(args).trash === true ? 'deleted' : null;
  });
  handle('rename', async (args) => {
    const [from, to] = check('rename', args.oldPath, args.newPath);
    if (opts(args).noReplace !== true) {
      await nodeFs.rename(from, to);
      return null;
    }
    // Node has no rename that refuses a taken name: a file gets a second name (refused when
    // taken) and loses its first; a folder takes a name made exclusively for it.
    const info = await nodeFs.lstat(from);
    try {
      if (info.isDirectory()) await nodeFs.mkdir(to);
      else await nodeFs.link(from, to);
    } catch (failure) {
      if ((failure as NodeJS.ErrnoException).code === 'EEXIST') return false;
      throw failure;
    }
    if (info.isDirectory()) await nodeFs.rename(from, to);
    else await nodeFs.unlink(from);
    return true;
  });
  handle('copy_file', async (args) => {
    const [from, to] = check('copy_file', args.fromPath, args.toPath);
    await nodeFs.copyFile(from, to);
    return null;
  });
  handle('write_file', async (args, bytes) => {
    const [path] = check('write_file', args.path);
    await nodeFs.writeFile(path, bytes ?? new Uint8Array(), {
      flag: opts(args).createNew === true ? 'wx' : 'w',
    });
    return null;
  });
  handle('read_file', async (args) => {
    const [path] = check('read_file', args.path);
    return new Uint8Array(await nodeFs.readFile(path));
  });
  handle('stat', async (args) => {
    const [path] = check('stat', args.path);
    const info = await nodeFs.stat(path);
    return { size: info.size, isFile: info.isFile(), isDirectory: info.isDirectory() };
  });
  handle('read_dir', async (args) => {
    const [path] = check('read_dir', args.path);
    const entries = await nodeFs.readdir(path, { withFileTypes: true, encoding: 'utf8' });
    return entries.map((entry) => ({
      name: entry.name,
      isFile: entry.isFile(),
      isDirectory: entry.isDirectory(),
      isSymlink: entry.isSymbolicLink(),
    }));
  });
}
