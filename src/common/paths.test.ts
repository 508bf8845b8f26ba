import { describe, expect, it } from 'vitest';
import { extensionOf, getPathComponents, getTemplate, type TemplateOptions } from './paths';

describe('getPathComponents', () => {
  it.each([
    ['/Users/ann/IMG_1.JPG', ['IMG_1', 'JPG', 'IMG_1.JPG']],
    ['/tmp/clip.final.mov', ['clip.final', 'mov', 'clip.final.mov']],
    ['archive.tar.gz', ['archive.tar', 'gz', 'archive.tar.gz']],
    ['/home/ann/notes.', ['notes', '', 'notes.']],
    // Only the last component counts: a dotted folder does not lend its dot.
    ['/home/ann/v1.2/report.pdf', ['report', 'pdf', 'report.pdf']],
    ['/home/ann/..hidden.txt', ['..hidden', 'txt', '..hidden.txt']],
  ])('splits %s', (path, expected) => {
    expect(getPathComponents(path)).toEqual(expected);
  });

  it.each(['/home/ann/README', '/home/ann/.profile', '/home/ann/v1.2/Makefile', ''])(
    'refuses %j, which has no extension',
    (path) => {
      expect(() => getPathComponents(path)).toThrow('path does not have an extension');
    },
  );
});

describe('extensionOf', () => {
  it.each([
    ['/photos/X.NEF', 'nef'],
    ['IMG_1.JpG', 'jpg'],
    ['archive.tar.GZ', 'gz'],
    // A dotted folder lends no extension to a file without one.
    ['/home/ann/v1.2/Makefile', ''],
    ['notes.', ''],
  ])('of %s is %j', (path, expected) => {
    expect(extensionOf(path)).toBe(expected);
  });
});

describe('getTemplate', () => {
  const suffix = { enabled: true, value: '-optimized' };
  const cases: [string, TemplateOptions, string][] = [
    [
      'replacing in its own folder drops the suffix',
      { removeOriginal: true, outputFolder: 'Same folder', suffix },
      'photo{}.png',
    ],
    [
      'replacing into another folder keeps it',
      { removeOriginal: true, outputFolder: 'Desktop', suffix },
      'photo-optimized{}.png',
    ],
    [
      'keeping the original in its folder keeps it',
      { removeOriginal: false, outputFolder: 'Same folder', suffix },
      'photo-optimized{}.png',
    ],
    [
      'the folder name compares exactly',
      { removeOriginal: true, outputFolder: 'same folder', suffix },
      'photo-optimized{}.png',
    ],
    [
      'a disabled suffix never shows',
      { removeOriginal: false, outputFolder: 'Desktop', suffix: { enabled: false, value: '-x' } },
      'photo{}.png',
    ],
    [
      'an enabled empty suffix adds nothing',
      { removeOriginal: false, outputFolder: 'Desktop', suffix: { enabled: true, value: '' } },
      'photo{}.png',
    ],
  ];
  it.each(cases)('%s', (_case, options, expected) => {
    expect(getTemplate('photo', 'png', options)).toBe(expected);
  });
});
