/// <reference types="node" />
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installDiskFs, type DiskFsOptions } from '../../framework/testing/diskFs';
import { installFakeProgram } from '../../common/testServices';
import { folders, getOutputDir } from './folders';
import { finishOutput } from './finish';
import { fillSlot, generateUniqueName, placeUnique } from './uniqueName';
import { nameTail } from './jobFiles';
import { partialPath } from '../../common/tempFiles';

let root: string;
beforeEach(() => {
  root = mkdtempSync(join(tmpdir(), 'names-'));
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});
afterEach(() => rmSync(root, { recursive: true, force: true }));

function program(options: DiskFsOptions = {}) {
  const fake = installFakeProgram({});
  installDiskFs(fake.fw, options);
  const homes: Record<number, string> = { 18: '/home/ann/Desktop', 6: '/home/ann/Documents' };
  fake.fw.handle('plugin:path|resolve_directory', ({ directory }) => {
    return homes[Number(directory)] ?? '/home/ann/Downloads';
  });
  return fake;
}

const listing = (folder = root) => readdirSync(folder).sort();

describe('getOutputDir', () => {
  it.each([
    ['Same folder', '/Users/a/Pictures/b.png', '/Users/a/Pictures'],
    ['Same folder', '/b.png', ''],
    ['Same folder', '', ''],
    ['Same folder', undefined, ''],
    ['Desktop', '/x/b.png', '/home/ann/Desktop'],
    ['Documents', undefined, '/home/ann/Documents'],
    ['Downloads', undefined, '/home/ann/Downloads'],
    ['/media/usb/out', '/x/b.png', '/media/usb/out'],
  ])('%s for %s gives "%s"', async (choice, file, expected) => {
    program();
    await expect(getOutputDir(choice, file)).resolves.toBe(expected);
  });

  it('offers the five choices in order', () => {
    expect(folders).toEqual([
      'Same folder',
      'Desktop',
      'Documents',
      'Downloads',
      'Choose from Finder',
    ]);
  });
});

describe('generateUniqueName', () => {
  it.each([
    ['none taken', [], 'a-converted.webp'],
    ['the plain name taken', ['a-converted.webp'], 'a-converted(1).webp'],
    ['two taken', ['a-converted.webp', 'a-converted(1).webp'], 'a-converted(2).webp'],
    ['a gap is filled', ['a-converted.webp', 'a-converted(2).webp'], 'a-converted(1).webp'],
    ['only (1) taken', ['a-converted(1).webp'], 'a-converted.webp'],
  ])('%s', async (_, existing, expected) => {
    program();
    for (const name of existing) writeFileSync(join(root, name), 'x');
    await expect(generateUniqueName('a-converted{}.webp', root)).resolves.toBe(expected);
  });

  it('counts a folder as taken and keeps braces of the stem', async () => {
    program();
    mkdirSync(join(root, 'a{}b{}.png'));
    await expect(generateUniqueName('a{}b{}{}.png', root)).resolves.toBe('a{}b{}(1).png');
    expect(fillSlot('title{}', 0)).toBe('title');
  });

  it('fails with the file service text when the test is refused', async () => {
    program({ forbidden: [root] });
    await expect(generateUniqueName('a{}.png', root)).rejects.toBe(`forbidden path: ${root}/a.png`);
  });
});

describe('placeUnique', () => {
  /** `count` finished results of their own, each to be placed under one template. */
  function results(count: number, folder = false): string[] {
    const temp = join(root, 'tmp');
    mkdirSync(temp);
    return Array.from({ length: count }, (_, i) => {
      const result = join(temp, `job${i}`);
      if (folder) {
        mkdirSync(result);
        writeFileSync(join(result, 'page-1.png'), `page of ${i}`);
      } else writeFileSync(result, `result of ${i}`);
      return result;
    });
  }

  it('gives 16 jobs racing for one name 16 distinct outputs, none lost and none empty', async () => {
    program();
    mkdirSync(join(root, 'out'));
    const out = join(root, 'out');
    writeFileSync(join(out, 'photo(2).webp'), 'older');
    const placed = await Promise.all(
      results(16).map((result) => placeUnique(result, out, 'photo{}.webp')),
    );
    expect(new Set(placed).size).toBe(16);
    expect(placed).not.toContain(join(out, 'photo(2).webp'));
    expect(readFileSync(join(out, 'photo(2).webp'), 'utf8')).toBe('older');
    const contents = listing(out).map((name) => readFileSync(join(out, name), 'utf8'));
    expect(contents.sort()).toEqual(
      ['older', ...Array.from({ length: 16 }, (_, i) => `result of ${i}`)].sort(),
    );
    expect(listing(join(root, 'tmp'))).toEqual([]);
  });

  it('places folders of pages the same way, each whole under its own name', async () => {
    program();
    const placed = await Promise.all(
      results(3, true).map((result) => placeUnique(result, root, 'doc{}')),
    );
    expect(placed.map((path) => path.slice(root.length + 1)).sort()).toEqual([
      'doc',
      'doc(1)',
      'doc(2)',
    ]);
    for (const path of placed) expect(listing(path)).toEqual(['page-1.png']);
  });

  it('fails with the file service text and leaves the result where it was', async () => {
    program({
      failures: [{ cmd: 'rename', prefix: '/', text: 'Read-only file system (os error 30)' }],
    });
    const [result = ''] = results(1);
    await expect(placeUnique(result, root, 'photo{}.webp')).rejects.toBe(
      'Read-only file system (os error 30)',
    );
    expect(readFileSync(result, 'utf8')).toBe('result of 0');
    expect(listing()).toEqual(['tmp']);
  });
});

describe('finishOutput', () => {
  function files() {
    const temp = join(root, 'tmp');
    const out = join(root, 'out');
    mkdirSync(temp);
    mkdirSync(out);
    const result = join(temp, 'id-photo.png');
    writeFileSync(result, 'small');
    const input = join(out, 'photo.png');
    writeFileSync(input, 'original, larger');
    return { temp, out, result, input };
  }

  it('replaces the input in place when it is removed into its own folder', async () => {
    program();
    const { out, result, input, temp } = files();
    const placed = await finishOutput({
      result,
      destination: { directory: out, template: 'photo{}.png' },
      originals: [input],
      removeOriginal: true,
    });
    expect(placed).toEqual({ path: input, size: 5, replacedInput: true });
    expect(readFileSync(input, 'utf8')).toBe('small');
    expect(listing(out)).toEqual(['photo.png']);
    expect(listing(temp)).toEqual([]);
  });

  it('takes the next free name while the input stays', async () => {
    program();
    const { out, result, input } = files();
    const placed = await finishOutput({
      result,
      destination: { directory: out, template: 'photo{}.png' },
      originals: [input],
      removeOriginal: false,
    });
    expect(placed).toEqual({ path: join(out, 'photo(1).png'), size: 5, replacedInput: false });
    expect(readFileSync(input, 'utf8')).toBe('original, larger');
  });

  it.each([
    ['the disk is full', 'No space left on device (os error 28)', 'no-space'],
    ['the folder is read-only', 'Read-only file system (os error 30)', 'folder-denied'],
  ] as const)('leaves the original untouched and no output when %s', async (_, text, problem) => {
    program({ failures: [{ cmd: 'rename', prefix: '/', text }] });
    const { out, result, input } = files();
    for (const removeOriginal of [false, true]) {
      await expect(
        finishOutput({
          result,
          destination: { directory: out, template: 'photo{}.png' },
          originals: [input],
          removeOriginal,
        }),
      ).rejects.toMatchObject({ problem });
      expect(readFileSync(input, 'utf8')).toBe('original, larger');
      expect(listing(out)).toEqual(['photo.png']);
      expect(readFileSync(result, 'utf8')).toBe('small');
    }
  });
});

describe('temporary names', () => {
  const bytes = (text: string) => new TextEncoder().encode(text).length;

  it.each([
    ['a short name stays whole', 'photo.jpg.png', 'photo.jpg.png'],
    [
      'a long name keeps its end',
      `${'a'.repeat(230)}.jpg.upright.png`,
      `${'a'.repeat(79)}.jpg.upright.png`,
    ],
    [
      'letters of two bytes are never cut in half',
      `${'é'.repeat(120)}.png`,
      `${'é'.repeat(45)}.png`,
    ],
  ])('%s', (_, name, tail) => {
    expect(nameTail(name, 95)).toBe(tail);
    expect(bytes(nameTail(name, 95))).toBeLessThanOrEqual(95);
  });

  it('a partial copy beside a target of 250 bytes has a short name of its own', () => {
    const target = `/out/${'b'.repeat(246)}.png`;
    const partial = partialPath(target);
    expect(partial.startsWith('/out/')).toBe(true);
    expect(bytes(partial.slice(5))).toBeLessThan(30);
  });
});
