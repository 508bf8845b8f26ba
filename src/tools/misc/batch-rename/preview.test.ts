import { describe, expect, it } from 'vitest';
import {
  actionReady,
  nameProblem,
  previewNames,
  randomShortId,
  RENAME_DEFAULTS,
  splitName,
  type RenameOptions,
} from './preview';

// 2026-03-07 09:05:02 local time.
const NOW = new Date(2026, 2, 7, 9, 5, 2);
const options = (change: Partial<RenameOptions>): RenameOptions => ({
  ...RENAME_DEFAULTS,
  ...change,
});

describe('the new names', () => {
  it.each([
    ['a prefix with a date', ['photo.jpg'], { input: '{{date}}_' }, ['2026-03-07_photo.jpg']],
    [
      'a suffix with the file number, before each extension',
      ['a.png', 'b.png', 'c'],
      { action: 'add_suffix', input: '-{{file_number}}' },
      ['a-000.png', 'b-001.png', 'c-002'],
    ],
    [
      'a number longer than its digits is not cut',
      Array.from({ length: 12 }, (_, index) => `f${index}.txt`).slice(10),
      { action: 'add_suffix', input: '_{{file_number}}', digits: 1 },
      ['f10_0.txt', 'f11_1.txt'],
    ],
    [
      'time and every token more than once',
      ['x.md'],
      { action: 'add_suffix', input: ' {{time}} {{time}} {{file_number}}', digits: 10 },
      ['x 09:05:02 09:05:02 0000000000.md'],
    ],
    ['no "." in the name', ['README'], { action: 'add_suffix', input: '-final' }, ['README-final']],
    ['only the last "." splits', ['archive.tar.gz'], { input: 'x' }, ['xarchive.tar.gz']],
    [
      'every run of white space removed',
      ['my file\tname.txt', 'a  b.c d'],
      { action: 'remove_spaces' },
      ['myfilename.txt', 'ab.c d'],
    ],
    [
      'words replaced in order, every occurrence, exactly as written',
      ['IMG_001_img.JPG'],
      { action: 'replace_text', match: ['IMG', '_'], input: 'x' },
      ['xx001ximg.JPG'],
    ],
    [
      'words taken literally, not as patterns',
      ['a.(b)*c.txt'],
      { action: 'remove_text', match: ['.(', ')*'] },
      ['abc.txt'],
    ],
    [
      'a replacement that brings in a token is filled',
      ['IMG.png'],
      { action: 'replace_text', match: ['IMG'], input: '{{file_number}}', digits: 2 },
      ['00.png'],
    ],
    ['nothing to do leaves the name', ['a.txt'], { action: 'add_prefix', input: '' }, ['a.txt']],
    ['all of a name removed', ['abc'], { action: 'remove_text', match: ['abc'] }, ['']],
    [
      'a name ending in "." keeps it',
      ['x.', 'y'],
      { action: 'add_prefix', input: '' },
      ['x.', 'y'],
    ],
  ] as const)('%s', (_, names, change, expected) => {
    expect(previewNames(names, options(change as Partial<RenameOptions>), NOW)).toEqual(expected);
  });

  it('gives each file a random id of its own, keeping the extension', () => {
    const drawn = ['k3', 'z9'];
    expect(
      previewNames(['a.png', 'b'], options({ action: 'random_uid' }), NOW, () => drawn.shift()!),
    ).toEqual(['k3.png', 'z9']);
    const ids = Array.from({ length: 50 }, randomShortId);
    expect(ids.every((id) => /^[0-9a-z]{13}$/.test(id))).toBe(true);
    expect(new Set(ids).size).toBe(50);
  });

  it('splits a name at its last "."', () => {
    expect(['a.b.c', 'README', '.profile', 'x.'].map(splitName)).toEqual([
      { name: 'a.b', ext: 'c' },
      { name: 'README', ext: '' },
      { name: '', ext: 'profile' },
      { name: 'x', ext: '' },
    ]);
  });
});

describe('what may run', () => {
  it.each([
    ['add_prefix', '', [], false],
    ['add_suffix', 'x', [], true],
    ['remove_text', '', [], false],
    ['remove_text', '', ['a'], true],
    ['replace_text', '', ['a'], false],
    ['replace_text', 'b', [], false],
    ['replace_text', 'b', ['a'], true],
    ['remove_spaces', '', [], true],
    ['random_uid', '', [], true],
  ] as const)('%s with %j and %j: %s', (action, input, match, ready) => {
    expect(actionReady(options({ action, input, match }))).toBe(ready);
  });

  it.each([
    ['b.txt', undefined],
    ['..a', undefined],
    ['x/y.txt', 'The new name contains "/".'],
    ['a\0b', 'The new name contains a NUL character.'],
    ['', 'The new name is empty.'],
    ['..', 'The new name is empty.'],
  ])('%j: %s', (name, problem) => {
    expect(nameProblem(name)).toBe(problem);
  });
});
