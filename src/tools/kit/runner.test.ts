import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from '../../common/settings';
import { store } from '../../common/store';
import { installFakeProgram, settle, type FakeProgram } from '../../common/testServices';
import { reductionOf, type ListedFile } from './files';
import type { CommonOptions, JobContext } from './jobs';
import { INSTALL_FAILED, JobRunner } from './runner';
import { UNKNOWN_FAILURE } from '../../engine/failureSentence';

interface Options extends CommonOptions {
  readonly quality: number;
}

const DEFAULTS: Options = {
  suffix: { enabled: true, value: '-done' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  quality: 80,
};

/** Files of the fake disk: path -> size; a path ending in "/" is a folder. */
let disk: Map<string, number>;
let fake: FakeProgram;
let storage: Map<string, string>;

function tool(
  runFile = vi.fn(async (file: ListedFile, _options: Options, _job?: JobContext) => ({
    path: `${file.path}.out`,
    size: file.size / 2,
  })),
) {
  const batch = new JobRunner<Options>({
    id: 'image-optimize',
    defaults: DEFAULTS,
    files: { extensions: ['png', 'jpg'] },
    programs: () => ['magick'],
    job: { kind: 'per-file', run: runFile },
  });
  return { batch, runFile, install: () => installs };
}

/** The archives the runs asked to install. */
let installs: string[];
/** An archive whose install fails, with the text. */
let failingInstall: string | undefined;

beforeEach(async () => {
  disk = new Map([
    ['/p/a.png', 1000],
    ['/p/b.jpg', 3000],
    ['/p/notes.txt', 10],
    ['/p/folder/', 0],
  ]);
  storage = new Map();
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => storage.get(key) ?? null,
    setItem: (key: string, value: string) => void storage.set(key, value),
  });
  fake = installFakeProgram({ settings: { ...DEFAULT_SETTINGS, enableAutoStart: true } });
  fake.fw.handle('plugin:fs|stat', ({ path }) => {
    const key = String(path);
    if (disk.has(key)) return { isFile: true, isDirectory: false, size: disk.get(key) };
    if (disk.has(`${key}/`)) return { isFile: false, isDirectory: true, size: 0 };
    throw 'No such file or directory (os error 2)';
  });
  installs = [];
  failingInstall = undefined;
  fake.fw.handle('plugin:fs|exists', ({ path }) => {
    const key = String(path);
    // The tool library: every archive is present, unless its install is to fail.
    const archive = /\/lib\/([^/]+)$/.exec(key)?.[1];
    if (archive !== undefined) {
      installs.push(archive);
      if (failingInstall !== undefined) throw failingInstall;
      return true;
    }
    return disk.has(key);
  });
  fake.fw.handle('plugin:path|resolve_directory', () => '/data');
  await store.loadStore();
});

describe('a per-file run', () => {
  it('lists each path once, leaves folders and vanished paths out with a notice', async () => {
    const { batch } = tool();
    await batch.handleFiles(['/p/a.png', '/p/notes.txt', '/p/folder', '/p/gone.png', '/p/a.png']);
    await batch.handleFiles(['/p/a.png', '/p/b.jpg']);
    const state = batch.state.get();
    expect(state.files.map((file) => [file.name, file.size])).toEqual([
      ['a.png', 1000],
      ['notes.txt', 10],
      ['b.jpg', 3000],
    ]);
    expect(batch.runnable().map((file) => file.name)).toEqual(['a.png', 'b.jpg']);
    expect(state.notices).toEqual([]);
  });

  it('says why a folder or a vanished path is not listed, until the run starts', async () => {
    const { batch } = tool();
    await batch.handleFiles(['/p/folder', '/p/gone.png', '/p/a.png']);
    expect(batch.state.get().notices).toEqual([
      { text: 'folder is a folder: add the files inside it.' },
      { text: 'gone.png could not be read.' },
    ]);
    await batch.run();
    expect(batch.state.get().notices).toEqual([]);
  });

  it('runs the supported files, keeps each failure, sums the files it made, stores the options', async () => {
    const runFile = vi.fn(async (file: ListedFile, _options: Options) => {
      if (file.name === 'b.jpg') throw new Error('Failed to optimize image: broken');
      return { path: '/p/a-done.png', size: 250 };
    });
    const { batch, install } = tool(runFile);
    await batch.handleFiles(['/p/a.png', '/p/b.jpg', '/p/notes.txt']);
    batch.setOptions({ quality: 40 });
    await batch.run();
    await settle();

    const state = batch.state.get();
    expect(install()).toEqual(['magick']);
    expect(runFile.mock.calls.map(([file]) => file.name)).toEqual(['a.png', 'b.jpg']);
    expect(
      state.files.map((file) => [
        file.name,
        file.completed,
        file.convertedSize,
        file.error,
        file.errorDetail,
      ]),
    ).toEqual([
      ['a.png', true, 250, undefined, undefined],
      ['b.jpg', true, 0, UNKNOWN_FAILURE, 'Failed to optimize image: broken'],
      ['notes.txt', false, 0, undefined, undefined],
    ]);
    expect(state.outputFiles).toEqual(['/p/a-done.png']);
    // Only a.png was made smaller: the failed b.jpg is no saving.
    expect(state.sizeReduction).toBe(750);
    expect(state.percentageReduction).toBe(75);
    expect([state.processing, state.processComplete]).toEqual([false, true]);
    expect(JSON.parse(storage.get('image-optimize-config') ?? '')).toMatchObject({ quality: 40 });
  });

  it('fails a file that vanished since it was listed, alone', async () => {
    const { batch, runFile } = tool();
    await batch.handleFiles(['/p/a.png', '/p/b.jpg']);
    disk.delete('/p/a.png');
    await batch.run();
    expect(runFile.mock.calls.map(([file]) => file.name)).toEqual(['b.jpg']);
    expect(batch.state.get().files[0]).toMatchObject({
      error: 'This file is no longer there: it was moved or removed.',
      errorDetail: 'a.png no longer exists.',
    });
    expect(batch.state.get().outputFiles).toEqual(['/p/b.jpg.out']);
  });

  it('ends the run with every file failed when its programs cannot be installed', async () => {
    const { batch, runFile } = tool();
    failingInstall = 'Error decompressing magick';
    await batch.handleFiles(['/p/a.png']);
    await batch.run();
    expect(runFile).not.toHaveBeenCalled();
    const state = batch.state.get();
    expect(state.files[0]).toMatchObject({
      error: INSTALL_FAILED,
      errorDetail: 'Error decompressing magick',
    });
    expect([state.processing, state.processComplete, state.outputFiles]).toEqual([false, true, []]);
  });

  it('starts by itself only for routed files, with the stored options over the defaults', async () => {
    storage.set('image-optimize-config', JSON.stringify({ quality: 30, suffix: 'wrong type' }));
    const { batch, runFile } = tool();
    await batch.handleFiles(['/p/a.png']);
    expect(runFile).not.toHaveBeenCalled();
    await batch.handleFiles(['/p/b.jpg'], true);
    expect(runFile).toHaveBeenCalledTimes(2);
    expect(runFile.mock.calls[0]?.[1]).toEqual({ ...DEFAULTS, quality: 30 });
  });

  it('keeps the files but does not start by itself when the stored options are no JSON', async () => {
    storage.set('image-optimize-config', '{broken');
    const { batch, runFile } = tool();
    await batch.handleFiles(['/p/a.png'], true);
    expect(runFile).not.toHaveBeenCalled();
    expect(batch.state.get().files).toHaveLength(1);
  });

  it('clears the result on an option change, and starts a new list on new files', async () => {
    const { batch } = tool();
    await batch.handleFiles(['/p/a.png']);
    await batch.run();
    batch.setOptions({ quality: 10 });
    let state = batch.state.get();
    expect([state.processComplete, state.outputFiles, state.files[0]?.completed]).toEqual([
      false,
      [],
      false,
    ]);
    expect(state.options.quality).toBe(10);
    await batch.run();
    await batch.handleFiles(['/p/b.jpg']);
    state = batch.state.get();
    expect(state.files.map((file) => file.name)).toEqual(['b.jpg']);
    expect(state.options).toEqual(DEFAULTS);
  });

  it.each([
    [4000, 1000, 3000, 75],
    [1000, 1500, -500, -50],
    [1000, 0, 0, 0],
    [0, 10, 0, 0],
  ])('from %i bytes to %i: reduction %i, %f per cent', (before, after, bytes, share) => {
    expect(reductionOf(before, after)).toEqual({
      sizeReduction: bytes,
      percentageReduction: share,
    });
  });
});
