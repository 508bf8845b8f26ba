/// <reference types="node" />
import {
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installDiskFs, type DiskFsOptions } from '../framework/testing/diskFs';
import { DEFAULT_SETTINGS } from './settings';
import { installFakeProgram } from './testServices';

const SYSTEM_TEMP = '/tmp/vantorel-1000/';

beforeEach(() => {
  vi.resetModules();
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});

/**
 * A program with a folder tree of its own: `folders` exist; mkdir makes one level only and
 * fails when the parent is missing; paths below /forbidden are outside the allowed scope.
 */
async function setUp(initial: Record<string, unknown>, folders: string[] = []) {
  const program = installFakeProgram(initial);
  const existing = new Set(['/', '/home', '/home/ann', '/tmp', ...folders]);
  const outside = (path: string) => path.startsWith('/forbidden');
  const parent = (path: string) => path.replace(/\/[^/]*\/?$/, '') || '/';
  const made: string[] = [];
  program.fw.handle('plugin:path|resolve_directory', () => SYSTEM_TEMP);
  program.fw.handle('plugin:fs|exists', ({ path }) => {
    if (outside(String(path))) throw `forbidden path: ${String(path)}`;
    return existing.has(String(path).replace(/\/$/, ''));
  });
  program.fw.handle('plugin:fs|mkdir', ({ path }) => {
    const folder = String(path).replace(/\/$/, '');
    if (!existing.has(parent(folder))) throw `No such file or directory: ${folder}`;
    if (existing.has(folder)) throw `File exists: ${folder}`;
    existing.add(folder);
    made.push(folder);
    return null;
  });
  const { store } = await import('./store');
  await store.loadStore();
  const temp = await import('./tempFiles');
  return { ...program, made, existing, temp };
}

const withTemp = (tempFolder: string) => ({ settings: { ...DEFAULT_SETTINGS, tempFolder } });

describe('getTempDir', () => {
  it('uses the system folder and writes nothing while no settings are stored', async () => {
    const { temp, data, fw } = await setUp({});
    await expect(temp.getTempDir()).resolves.toBe(SYSTEM_TEMP);
    expect(data.has('settings')).toBe(false);
    expect(fw.calls.some((call) => call.cmd === 'plugin:store|set')).toBe(false);
  });

  it('uses the system folder when the store is not loaded yet', async () => {
    const { fw, data } = installFakeProgram(withTemp('/home/ann/tmp'));
    fw.handle('plugin:path|resolve_directory', () => SYSTEM_TEMP);
    const temp = await import('./tempFiles');
    await expect(temp.getTempDir()).resolves.toBe(SYSTEM_TEMP);
    expect(data.get('settings')).toEqual(withTemp('/home/ann/tmp').settings);
  });

  it.each([
    ['an existing folder, as stored', '/home/ann/tmp/', ['/home/ann/tmp'], '/home/ann/tmp/', []],
    ['a deleted folder, made again', '/home/ann/tmp', [], '/home/ann/tmp', ['/home/ann/tmp']],
  ])('returns %s', async (_case, stored, folders, expected, made) => {
    const program = await setUp(withTemp(stored), folders);
    await expect(program.temp.getTempDir()).resolves.toBe(expected);
    expect(program.made).toEqual(made);
    expect(program.data.get('settings')).toEqual(withTemp(stored).settings);
  });

  it.each([
    ['an empty folder setting', ''],
    ['a folder whose parent is gone', '/home/ann/gone/tmp'],
    ['a folder outside the allowed scope', '/forbidden/tmp'],
  ])('falls back to the system folder and stores it for %s', async (_case, stored) => {
    const program = await setUp({
      settings: { ...DEFAULT_SETTINGS, enableAutoStart: true, tempFolder: stored },
    });
    await expect(program.temp.getTempDir()).resolves.toBe(SYSTEM_TEMP);
    expect(program.data.get('settings')).toEqual({
      ...DEFAULT_SETTINGS,
      enableAutoStart: true,
      tempFolder: SYSTEM_TEMP,
    });
    // From then on the stored folder is used as it is.
    const writes = program.fw.calls.filter((c) => c.cmd === 'plugin:store|set').length;
    await expect(program.temp.getTempDir()).resolves.toBe(SYSTEM_TEMP);
    expect(program.fw.calls.filter((c) => c.cmd === 'plugin:store|set')).toHaveLength(writes);
  });

  it('lets ten parallel calls share one folder without touching the setting', async () => {
    const program = await setUp(withTemp('/home/ann/tmp'));
    // Every call sees the folder missing before any of them makes it.
    program.fw.handle('plugin:fs|exists', ({ path }) => {
      const seen = program.existing.has(String(path));
      return new Promise((resolve) => setTimeout(() => resolve(seen), 0));
    });
    const dirs = await Promise.all(Array.from({ length: 10 }, () => program.temp.getTempDir()));
    expect(new Set(dirs)).toEqual(new Set(['/home/ann/tmp']));
    expect(program.made).toEqual(['/home/ann/tmp']);
    expect(program.data.get('settings')).toEqual(withTemp('/home/ann/tmp').settings);
  });

  it('fails when the fallback cannot be stored', async () => {
    const program = await setUp(withTemp(''));
    program.fw.handle('plugin:store|set', () => {
      throw 'store is gone';
    });
    await expect(program.temp.getTempDir()).rejects.toBe('store is gone');
  });
});

describe('getTempFile', () => {
  it.each([
    ['/home/ann/tmp', '/home/ann/tmp/clip.mov.jpg'],
    ['/home/ann/tmp/', '/home/ann/tmp/clip.mov.jpg'],
  ])('joins %s and the name with one "/"', async (folder, expected) => {
    const { temp } = await setUp(withTemp(folder), ['/home/ann/tmp']);
    await expect(temp.getTempFile('clip.mov.jpg')).resolves.toBe(expected);
  });
});

describe('moveFile', () => {
  // Two folders of a scratch tree; renames out of `from/` can be refused to stand for a move
  // across file systems.
  async function setUpMove(failures: DiskFsOptions['failures'] = []) {
    const root = mkdtempSync(join(tmpdir(), 'move-'));
    const from = join(root, 'from');
    const to = join(root, 'to');
    mkdirSync(from);
    mkdirSync(to);
    const program = installFakeProgram({});
    installDiskFs(program.fw, { failures });
    const temp = await import('./tempFiles');
    const cleanup = () => rmSync(root, { recursive: true, force: true });
    return { ...program, temp, from, to, cleanup };
  }
  const entries = (folder: string) => readdirSync(folder).sort();

  it.each([
    ['a rename within one file system', 'same'],
    ['a copy beside the target, renamed, across file systems', 'cross'],
  ] as const)('replaces the target whole by %s and removes the source', async (_, mode) => {
    const move = await setUpMove();
    try {
      const source = join(move.from, 'a.png');
      const target = join(move.to, 'a.png');
      writeFileSync(source, 'new');
      writeFileSync(target, 'old');
      if (mode === 'cross') {
        // Only the first rename (out of the source folder) is refused.
        move.fw.handle('plugin:fs|rename', async ({ oldPath, newPath }) => {
          if (String(oldPath).startsWith(move.from)) throw 'Invalid cross-device link';
          renameSync(String(oldPath), String(newPath));
          return null;
        });
      }
      await move.temp.moveFile(source, target);
      expect(readFileSync(target, 'utf8')).toBe('new');
      expect(entries(move.from)).toEqual([]);
      expect(entries(move.to)).toEqual(['a.png']);
      // The log tells the kind of file, never where the user keeps it.
      expect(move.logged).toContainEqual([3, 'Moving <file>.png to <file>.png']);
    } finally {
      move.cleanup();
    }
  });

  it('leaves source and target alone and no partial copy when the copy fails', async () => {
    const move = await setUpMove([
      { cmd: 'rename', prefix: '/', text: 'Invalid cross-device link' },
      { cmd: 'copy_file', prefix: '/', text: 'No space left on device' },
    ]);
    try {
      const source = join(move.from, 'a.png');
      const target = join(move.to, 'a.png');
      writeFileSync(source, 'new');
      writeFileSync(target, 'old');
      await expect(move.temp.moveFile(source, target)).rejects.toBe('No space left on device');
      expect(readFileSync(source, 'utf8')).toBe('new');
      expect(readFileSync(target, 'utf8')).toBe('old');
      expect(entries(move.to)).toEqual(['a.png']);
    } finally {
      move.cleanup();
    }
  });
});

describe('removeThumbnail', () => {
  it('removes exactly the thumbnails given, only from the temporary folder, and never fails', async () => {
    const program = await setUp(withTemp('/home/ann/tmp'), ['/home/ann/tmp']);
    const removed: string[] = [];
    program.fw.handle('plugin:fs|remove', ({ path }) => {
      removed.push(String(path));
      if (String(path).includes('never')) throw 'No such file or directory';
      return null;
    });
    const logged = program.logged.length;
    await expect(
      program.temp.removeThumbnail([
        '/home/ann/tmp/never-clip.mov.jpg',
        '/home/ann/tmp/Xk2-clip.mov.jpg',
        '/home/ann/clip.mov.jpg',
        '/home/ann/tmp/sub/a.jpg',
        '/home/ann/tmp/',
        '/home/ann/tmpx/b.jpg',
      ]),
    ).resolves.toBeUndefined();
    expect(removed.sort()).toEqual([
      '/home/ann/tmp/Xk2-clip.mov.jpg',
      '/home/ann/tmp/never-clip.mov.jpg',
    ]);
    expect(program.logged).toHaveLength(logged);
  });
});
