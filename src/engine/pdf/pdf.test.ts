/// <reference types="node" />
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PDFDocument } from 'pdf-lib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RunFailure } from '../failure';
import { failureSentence } from '../failureSentence';
import { installEngineProgram, type EngineProgram } from '../testing/fakeTools';
import { convertPdfTo } from './convert';
import { compressPdf, encryptPdf, passwordArgument } from './ghostscript';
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
async function pdfBytes(widths: number[]): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  for (const width of widths) doc.addPage([width, 100]);
  return doc.save();
}
async function pdf(name: string, widths: number[]): Promise<string> {
  const path = join(engine.home, name);
  writeFileSync(path, await pdfBytes(widths));
  return path;
}
/** The sentence a row shows for the failure of `work`, and the detail beside it. */
async function failureOf(work: Promise<unknown>): Promise<{ sentence: string; detail: string }> {
  const failure = await work.then(
    () => expect.fail('the work did not fail'),
    (thrown: unknown) => RunFailure.from(thrown),
  );
  return { sentence: failureSentence(failure, 'a PDF'), detail: failure.message };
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
    // One box shows a merge's failure: its sentence names the file.
    const { sentence, detail } = await failureOf(mergePdf([a, broken], 'Same folder', 'out', true));
    expect(sentence).toBe('broken.pdf: This file is damaged or is not a PDF.');
    expect(detail).toMatch(new RegExp(`^Failed to merge PDF files: Error processing ${broken}: `));
    expect(readdirSync(engine.home).sort()).toEqual(['a.pdf', 'broken.pdf']);
    await expect(mergePdf([], 'Same folder', 'out', false)).rejects.toThrow(
      'No PDF files provided for merging',
    );
  });

  it('takes the merge name as one name, never a path into another folder', async () => {
    const a = await pdf('a.pdf', [101]);
    for (const name of ['../out', 'sub/out', '..', '']) {
      const { sentence, detail } = await failureOf(mergePdf([a, a], 'Same folder', name, true));
      expect(sentence).toBe(
        'The file name cannot contain "/" or be "." or "..": choose another name.',
      );
      expect(detail).toBe(`Failed to merge PDF files: Invalid file name: ${JSON.stringify(name)}`);
    }
    expect(readdirSync(engine.home)).toEqual(['a.pdf']);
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

describe('conversion', () => {
  it('names the pages by absolute path, so a PDF named "-h.pdf" cannot give an option', async () => {
    const input = await pdf('-h.pdf', [1, 2]);
    let args: string[] = [];
    engine.executes.set('exec-pdftopng', (given) => {
      args = given;
      for (const page of [1, 2]) writeFileSync(`${given[1]}-${page}.png`, 'png');
      return { code: 0 };
    });
    const output = await convertPdfTo(input, {
      outputFolder: 'Same folder',
      removeOriginal: true,
      format: 'png',
    });
    expect(output).toEqual({ path: join(engine.home, '-h') });
    expect(args[0]).toBe(input);
    expect(args[1]).toMatch(new RegExp(`^${engine.home}/[^/]+\.partial/-h$`));
    expect(readdirSync(output.path).sort()).toEqual(['-h-1.png', '-h-2.png']);
    expect(existsSync(input)).toBe(false);
  });

  it('fails a program that ended well but wrote no page, and keeps the original', async () => {
    const input = await pdf('doc.pdf', [1]);
    // pdftoppm printing its help: exit code 0 and nothing written.
    engine.executes.set('exec-pdftoppm', () => ({ code: 0, stderr: 'Usage: pdftoppm ...' }));
    const { sentence, detail } = await failureOf(
      convertPdfTo(input, { outputFolder: 'Same folder', removeOriginal: true, format: 'jpg' }),
    );
    expect(sentence).toBe('The result would be empty: this file has nothing to show.');
    expect(detail).toBe('Failed to convert PDF to jpg: The conversion produced no pages');
    expect(readdirSync(engine.home)).toEqual(['doc.pdf']);
  });
});

describe('Ghostscript', () => {
  it('fails a run that ended well but wrote no page, and keeps the original in its place', async () => {
    // What Ghostscript does with a file it cannot read: it says so, ends with exit code 0 and
    // writes a blank page.
    const blank = await pdfBytes([612]);
    engine.executes.set('exec-gs', (given) => {
      const output = given.find((arg) => arg.startsWith('-sOutputFile=')) ?? '';
      writeFileSync(output.slice('-sOutputFile='.length), blank);
      return {
        code: 0,
        stdout:
          "   **** Error: Couldn't initialise file.\n   No pages will be processed (FirstPage > LastPage).\n",
      };
    });
    const input = join(engine.home, 'doc.pdf');
    writeFileSync(input, '%PDF-1.4 damaged');
    const none = { enabled: false, value: '' };
    // One run at a time: a second run started early could fail before anything awaits it.
    for (const [work, prefix] of [
      [() => compressPdf(input, 'Same folder', true, none), 'PDF compression failed'],
      [() => encryptPdf(input, 'Same folder', true, none, 'o', 'u'), 'PDF encryption failed'],
    ] as const) {
      const { sentence, detail } = await failureOf(work());
      expect(sentence).toBe('This file is damaged or is not a PDF.');
      // What Ghostscript said goes with the detail.
      expect(detail).toMatch(
        new RegExp(`^${prefix}: Ghostscript could not read any page of the document: .*initialise`),
      );
    }
    expect(readdirSync(engine.home)).toEqual(['doc.pdf']);
    expect(readFileSync(input, 'utf8')).toBe('%PDF-1.4 damaged');
  });
});

describe('encryption', () => {
  it.each([
    ['plain', 'UserPassword', '<706c61696e>'],
    ['é €', 'OwnerPassword', '<c3a920e282ac>'],
    ['"\'\\$;', 'UserPassword', '<22275c243b>'],
  ] as const)('gives %j to Ghostscript as the hex of its UTF-8 bytes', (password, option, hex) => {
    expect(passwordArgument(option, password)).toBe(`-d${option}=${hex}`);
  });

  it('passes 128-bit keys and each password whole in one argument, and logs neither', async () => {
    const input = await pdf('doc.pdf', [1]);
    const locked = await pdfBytes([7, 8]);
    const password = `a b "c'  ;$d`;
    let args: string[] = [];
    engine.executes.set('exec-gs', (given) => {
      args = given;
      writeFileSync(String(given[4]).slice('-sOutputFile='.length), locked);
      return { code: 0, stdout: 'Processing pages 1 through 2.\nPage 1\nPage 2\n' };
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
    expect(await widths(input)).toEqual([7, 8]);
    // a b "c' ;$d in UTF-8, whole in one argument that holds no character to quote.
    expect(args).toEqual(
      expect.arrayContaining([
        '-dKeyLength=128',
        '-dEncryptionR=3',
        '-dOwnerPassword=<6f776e6572>',
        '-dUserPassword=<6120622022632720203b2464>',
      ]),
    );
    expect(
      engine.logged.some(([, line]) => line.includes(password) || line.includes('owner')),
    ).toBe(false);
    await expect(
      encryptPdf(input, 'Same folder', false, { enabled: false, value: '' }, '', 'u'),
    ).rejects.toThrow('PDF encryption failed: Error: Owner and user passwords are required');
  });
});
