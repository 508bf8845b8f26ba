/// <reference types="node" />
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PDFDocument } from 'pdf-lib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installEngineProgram, type EngineProgram } from '../testing/fakeTools';
import { encryptPdf } from './ghostscript';
import { mergePdf, splitPdf } from './pages';

let engine: EngineProgram;
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  engine = installEngineProgram();
});
afterEach(() => engine.cleanup());

/** A document whose pages are as wide as the given numbers, so their order can be read back. */
async function pdf(name: string, widths: number[]): Promise<string> {
  const doc = await PDFDocument.create();
  for (const width of widths) doc.addPage([width, 100]);
  const path = join(engine.home, name);
  writeFileSync(path, await doc.save());
  return path;
}
const widths = async (path: string) =>
  (await PDFDocument.load(readFileSync(path))).getPages().map((page) => page.getWidth());

describe('split and merge', () => {
  it('merges [b, a] with b first, under a free name, and removes the inputs after the write', async () => {
    const a = await pdf('a.pdf', [101, 102]);
    const b = await pdf('b.pdf', [201]);
    writeFileSync(join(engine.home, 'report.pdf'), 'taken');
    const merged = await mergePdf([b, a], 'Same folder', 'report', true);
    expect(merged).toEqual({ path: join(engine.home, 'report(1).pdf') });
    expect(await widths(merged.path)).toEqual([201, 101, 102]);
    expect(readdirSync(engine.home).sort()).toEqual(['report(1).pdf', 'report.pdf']);
  });

  it('writes nothing and keeps its inputs when one input cannot be read', async () => {
    const a = await pdf('a.pdf', [101]);
    const broken = join(engine.home, 'broken.pdf');
    writeFileSync(broken, 'not a pdf');
    await expect(mergePdf([a, broken], 'Same folder', 'out', true)).rejects.toThrow(
      new RegExp(`^Failed to merge PDF files: Error: Error processing ${broken}: `),
    );
    expect(readdirSync(engine.home).sort()).toEqual(['a.pdf', 'broken.pdf']);
    await expect(mergePdf([], 'Same folder', 'out', false)).rejects.toThrow(
      'No PDF files provided for merging',
    );
  });

  it('splits into page files of a new folder, the second time into "(1)"', async () => {
    const doc = await pdf('doc.pdf', [1, 2, 3]);
    const first = await splitPdf(doc, 'Same folder', false);
    const second = await splitPdf(doc, 'Same folder', true);
    expect([first.path, second.path]).toEqual([
      join(engine.home, 'doc'),
      join(engine.home, 'doc(1)'),
    ]);
    expect(readdirSync(second.path).sort()).toEqual(['page-1.pdf', 'page-2.pdf', 'page-3.pdf']);
    expect(await widths(join(second.path, 'page-3.pdf'))).toEqual([3]);
    expect(readdirSync(engine.home).sort()).toEqual(['doc', 'doc(1)']);
  });
});

describe('encryption', () => {
  it('passes 128-bit keys and each password whole in one argument, and logs neither', async () => {
    const input = await pdf('doc.pdf', [1]);
    const password = `a b "c' ;$d`;
    let args: string[] = [];
    engine.executes.set('exec-gs', (given) => {
      args = given;
      writeFileSync(String(given[4]).slice('-sOutputFile='.length), 'locked');
      return { code: 0 };
    });
    const output = await encryptPdf(
      input,
      'Same folder',
      true,
      { enabled: true, value: '-x' },
      'owner',
      password,
    );
    expect(output).toEqual({ path: input });
    expect(readFileSync(input, 'utf8')).toBe('locked');
    expect(args).toEqual(
      expect.arrayContaining(['-dKeyLength=128', '-dEncryptionR=3', `-sUserPassword=${password}`]),
    );
    expect(
      engine.logged.some(([, line]) => line.includes(password) || line.includes('owner')),
    ).toBe(false);
    await expect(
      encryptPdf(input, 'Same folder', false, { enabled: false, value: '' }, '', 'u'),
    ).rejects.toThrow('PDF encryption failed: Error: Owner and user passwords are required');
  });
});
