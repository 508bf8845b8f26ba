/// <reference types="node" />
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RunFailure } from '../failure';
import { failureDetail, failureSentence } from '../failureSentence';
import { installEngineProgram, type EngineProgram } from '../testing/fakeTools';
import { convertFont, fontForgeMessage, type FontTarget } from './convert';

let engine: EngineProgram;
let runs: string[];
/** A file's name without the job's private part. */
const base = (path: string) => path.slice(path.lastIndexOf('/') + 1).replace(/^[\w-]{21}-/, '');
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  engine = installEngineProgram();
  runs = [];
  // FontForge as the tool rule lets it run: the fixed script, then the source and the output.
  // The output holds what it was made from, so a test can follow the chain.
  engine.executes.set('exec-fontforge', (args) => {
    const [lang, c, script, source = '', output = ''] = args;
    expect([lang, c, script]).toEqual(['-lang=ff', '-c', 'Open($1); Generate($2);']);
    runs.push(`fontforge ${base(source)} -> ${base(output)}`);
    const content = readFileSync(source, 'utf8');
    if (content.startsWith('text')) {
      return { code: 1, stderr: `Program root: /usr\nOpen: Failed to open: ${source}\n` };
    }
    writeFileSync(output, `${content}>${output.slice(output.lastIndexOf('.') + 1)}`);
    return { code: 0, stderr: 'Program root: /usr\n' };
  });
  engine.executes.set('exec-woff2', ([copy = '']) => {
    runs.push(`woff2 ${base(copy)}`);
    writeFileSync(copy.replace(/\.woff2$/, '.ttf'), `${readFileSync(copy, 'utf8')}>ttf`);
    return { code: 0 };
  });
});
afterEach(() => engine.cleanup());

function font(folder: string, name: string, content = name): string {
  const dir = join(engine.home, folder);
  mkdirSync(dir, { recursive: true });
  const path = join(dir, name);
  writeFileSync(path, content);
  return path;
}

const options = (format: FontTarget, more = {}) => ({
  suffix: { enabled: true, value: '-converted' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  format,
  ...more,
});

describe('convertFont', () => {
  it.each([
    [
      'a.ttf',
      'woff',
      'a.ttf>woff>woff',
      ['fontforge a.ttf -> a.woff', 'fontforge a.woff -> out-a.woff'],
    ],
    ['a.ttf', 'otf', 'a.ttf>otf', ['fontforge a.ttf -> a.otf']],
    ['a.woff2', 'ttf', 'a.woff2>ttf', ['woff2 in-a.woff2']],
    [
      'a.woff2',
      'woff2',
      'a.woff2>ttf>woff2',
      ['woff2 in-a.woff2', 'fontforge in-a.ttf -> a.woff2'],
    ],
  ] as const)('%s to %s', async (name, format, made, steps) => {
    const input = font('in', name);
    const output = await convertFont(input, options(format));
    expect(output.path).toBe(join(engine.home, 'in', `a-converted.${format}`));
    expect(readFileSync(output.path, 'utf8')).toBe(made);
    expect(runs).toEqual(steps);
    // Nothing stays in the temporary folder, and the input is kept.
    expect(readdirSync(engine.temp)).toEqual([]);
    expect(existsSync(input)).toBe(true);
  });

  it('keeps two fonts of one name from two folders apart, also in one chosen folder', async () => {
    const one = font('one', 'a.ttf', 'first');
    const two = font('two', 'a.ttf', 'second');
    mkdirSync(join(engine.home, 'out'));
    const outputs = await Promise.all(
      [one, two].map((input) =>
        convertFont(input, options('otf', { outputFolder: join(engine.home, 'out') })),
      ),
    );
    const made = outputs.map((output) => readFileSync(output.path, 'utf8')).sort();
    expect(made).toEqual(['first>otf', 'second>otf']);
    expect(readdirSync(join(engine.home, 'out')).sort()).toEqual([
      'a-converted(1).otf',
      'a-converted.otf',
    ]);
    expect(readdirSync(engine.temp)).toEqual([]);
  });

  it('keeps the suffix when the input is removed into its own folder, and removes it after', async () => {
    const input = font('in', 'a.otf');
    const output = await convertFont(input, options('ttf', { removeOriginal: true }));
    expect(output.path).toBe(join(engine.home, 'in', 'a-converted.ttf'));
    expect(readdirSync(join(engine.home, 'in'))).toEqual(['a-converted.ttf']);
  });

  it('fails with what FontForge said, writes nothing and keeps the input', async () => {
    const input = font('in', 'notes.txt', 'text, no font');
    const failure: unknown = await convertFont(
      input,
      options('woff', { removeOriginal: true }),
    ).catch((thrown: unknown) => thrown);
    expect(failure).toMatchObject({ message: `Open: Failed to open: ${input}` });
    // The row's sentence, and a tooltip with FontForge's telling line only.
    expect(failureSentence(failure as RunFailure)).toBe('This file is damaged or is not a font.');
    expect(failureDetail(failure as RunFailure, [[input, '<input>']])).toBe(
      'fontforge: Open: Failed to open: <input>',
    );
    expect(readdirSync(join(engine.home, 'in'))).toEqual(['notes.txt']);
    expect(readdirSync(engine.temp)).toEqual([]);
  });

  it('fails when a program ends well but writes nothing', async () => {
    engine.executes.set('exec-woff2', () => ({ code: 0 }));
    const input = font('in', 'b.woff2');
    const failure: unknown = await convertFont(input, options('ttf')).catch((thrown) => thrown);
    expect(failure).toMatchObject({ message: 'woff2_decompress wrote no font for b.woff2' });
    expect(failureSentence(failure as RunFailure, 'a font')).toBe(
      'This file is damaged or is not a font.',
    );
    await expect(convertFont(font('in', 'readme'), options('ttf'))).rejects.toThrow(
      'path does not have an extension',
    );
  });
});

describe("FontForge's message", () => {
  it.each([
    [
      'Program root: /usr\nCopyright (c) 2000-2024.\n License GPLv3+\n Version: 20230101\n' +
        ' Based on sources from 2024-03-15 20:41 UTC-D.\n' +
        "Couldn't find a font file named /tmp/t.txt\n" +
        't.txt is not in a known format (or is so badly corrupted as to be unreadable)\n' +
        'Open: Failed to open: t.txt\nCalled from...\n <command-string>: line 1\n',
      't.txt is not in a known format (or is so badly corrupted as to be unreadable)',
    ],
    ['Program root: /usr\nNo font\n', 'No font'],
    ['Program root: /usr\n', ''],
  ])('of %j is %j', (stderr, expected) => {
    expect(fontForgeMessage(stderr)).toBe(expected);
  });
});
