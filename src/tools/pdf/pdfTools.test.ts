/// <reference types="node" />
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { PDFDocument } from 'pdf-lib';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from '../../common/settings';
import { store } from '../../common/store';
import { installEngineProgram, type EngineProgram } from '../../engine/testing/fakeTools';
import { encryptPdfTool } from './encrypt/encryptPdfTool';
import { mergePdfTool } from './merge/mergePdfTool';
import { splitPdfTool } from './split/splitPdfTool';

const signals = vi.hoisted(() => ({ sent: [] as Record<string, unknown>[] }));
vi.mock('../../common/signals', () => ({
  toActionType: (id: string) => id.replaceAll('-', '_').toUpperCase(),
  sendSignal: async (_name: string, payload: Record<string, unknown>) => {
    signals.sent.push(payload);
  },
}));

let engine: EngineProgram;
let storage: Map<string, string>;
beforeEach(async () => {
  for (const level of ['info', 'error', 'warn'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
  signals.sent.length = 0;
  storage = new Map();
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => storage.get(key) ?? null,
    setItem: (key: string, value: string) => void storage.set(key, value),
  });
  engine = installEngineProgram();
  engine.data.set('settings', { ...DEFAULT_SETTINGS, enableAutoStart: true });
  mkdirSync(join(engine.root, 'appdata', 'lib', 'gs'), { recursive: true });
  await store.loadStore();
  for (const tool of [splitPdfTool, mergePdfTool, encryptPdfTool]) tool.reset();
});
afterEach(() => engine.cleanup());

/** A document whose pages are as wide as the given numbers; `encrypted` marks its trailer. */
async function pdf(name: string, widths: number[], encrypted = false): Promise<string> {
  const doc = await PDFDocument.create();
  for (const width of widths) doc.addPage([width, 100]);
  if (encrypted) {
    doc.context.trailerInfo.Encrypt = doc.context.obj({ Filter: 'Standard', V: 2, R: 3 });
  }
  const path = join(engine.home, name);
  writeFileSync(path, await doc.save());
  return path;
}
const widths = async (path: string) =>
  (await PDFDocument.load(readFileSync(path))).getPages().map((page) => page.getWidth());
const marks = (files: readonly { name: string; completed: boolean }[]) =>
  Object.fromEntries(files.map((file) => [file.name, file.completed]));

describe('Split PDF and Merge PDF refuse encrypted documents found at intake', () => {
  it('merges the plain PDFs in list order around an encrypted one, and counts all listed', async () => {
    const paths = [
      await pdf('b.pdf', [201, 202]),
      await pdf('locked.pdf', [999], true),
      await pdf('a.pdf', [101]),
    ];
    await mergePdfTool.handleFiles(paths);
    expect(mergePdfTool.state.get().files.map((file) => file.encrypted)).toEqual([
      false,
      true,
      false,
    ]);
    expect(mergePdfTool.canRun()).toBe(false);
    mergePdfTool.setOptions({ fileName: 'summary' });
    expect(mergePdfTool.canRun()).toBe(true);
    await mergePdfTool.run();
    const state = mergePdfTool.state.get();
    expect(state.outputFiles).toEqual([join(engine.home, 'summary.pdf')]);
    expect(await widths(join(engine.home, 'summary.pdf'))).toEqual([201, 202, 101]);
    expect(marks(state.files)).toEqual({ 'b.pdf': true, 'locked.pdf': false, 'a.pdf': true });
    expect(signals.sent).toEqual([{ actionType: 'PDF_MERGE', fileCount: 3 }]);
    // Merge PDF stores nothing and never starts by itself.
    expect(storage.size).toBe(0);

    mergePdfTool.reset();
    await mergePdfTool.handleFiles([paths[0] ?? '', paths[1] ?? ''], true);
    mergePdfTool.setOptions({ fileName: 'summary' });
    expect(mergePdfTool.canRun()).toBe(false);
  });

  it('leaves a failed merge ready to try again, its rows unmarked and the cause shown', async () => {
    const a = await pdf('a.pdf', [101]);
    const b = await pdf('b.pdf', [201]);
    await mergePdfTool.handleFiles([a, b]);
    writeFileSync(b, '%PDF-1.4 damaged since');
    mergePdfTool.setOptions({ fileName: 'out' });
    await mergePdfTool.run();
    const state = mergePdfTool.state.get();
    expect(state).toMatchObject({ processing: false, processComplete: false, outputFiles: [] });
    expect(state.failure).toBe('b.pdf: This file is damaged or is not a PDF.');
    expect(marks(state.files)).toEqual({ 'a.pdf': false, 'b.pdf': false });
    expect(engine.logged.some(([, line]) => line.startsWith('Error merging files : '))).toBe(true);
    expect(mergePdfTool.canRun()).toBe(true);
    expect(readdirSync(engine.home).sort()).toEqual(['a.pdf', 'b.pdf']);
  });

  it('splits the plain PDF beside an encrypted one; only encrypted ones start nothing', async () => {
    const plain = await pdf('report.pdf', [1, 2, 3]);
    const locked = await pdf('locked.pdf', [1], true);
    mkdirSync(join(engine.home, 'report'));
    await splitPdfTool.handleFiles([plain, locked]);
    await splitPdfTool.run();
    expect(readdirSync(join(engine.home, 'report(1)')).sort()).toEqual([
      'page-1.pdf',
      'page-2.pdf',
      'page-3.pdf',
    ]);
    expect(marks(splitPdfTool.state.get().files)).toEqual({
      'report.pdf': true,
      'locked.pdf': false,
    });
    expect(signals.sent).toEqual([{ actionType: 'PDF_SPLIT', fileCount: 2 }]);

    splitPdfTool.reset();
    signals.sent.length = 0;
    await splitPdfTool.handleFiles([locked], true);
    expect(splitPdfTool.canRun()).toBe(false);
    expect(splitPdfTool.state.get().processComplete).toBe(false);
    expect(readdirSync(engine.home)).not.toContain('locked');
  });

  it('lists no file that cannot be loaded as a PDF, and says so', async () => {
    const broken = join(engine.home, 'broken.pdf');
    const damaged = join(engine.home, 'damaged.pdf');
    writeFileSync(broken, 'not a pdf');
    // A header and nothing after it: the library loads it and fails only at its pages.
    writeFileSync(damaged, '%PDF-1.4 damaged');
    await splitPdfTool.handleFiles([broken, damaged]);
    const state = splitPdfTool.state.get();
    expect(state.files).toEqual([]);
    expect(state.notices).toEqual([
      { text: 'broken.pdf could not be read.' },
      { text: 'damaged.pdf could not be read.' },
    ]);
  });
});

describe('Encrypt PDF and its passwords', () => {
  const runGs = async () => {
    const encrypted = readFileSync(await pdf('encrypted.pdf', [5], true));
    engine.executes.set('exec-gs', (args) => {
      const output = args.find((arg) => arg.startsWith('-sOutputFile=')) ?? '';
      writeFileSync(output.slice('-sOutputFile='.length), encrypted);
      return { code: 0, stdout: 'Processing pages 1 through 1.\nPage 1\n' };
    });
  };

  it('starts by itself only once both passwords are entered, and stores neither', async () => {
    await runGs();
    storage.set(
      'pdf-encrypt-config',
      JSON.stringify({ suffix: { enabled: true, value: '-locked' }, ownerPassword: 'stale' }),
    );
    const input = await pdf('doc.pdf', [1]);
    await encryptPdfTool.handleFiles([input], true);
    expect(encryptPdfTool.state.get()).toMatchObject({ processComplete: false, outputFiles: [] });

    encryptPdfTool.reset();
    encryptPdfTool.setOptions({ ownerPassword: 'own er', userPassword: `us"er'$;é` });
    await encryptPdfTool.handleFiles([input], true);
    const state = encryptPdfTool.state.get();
    // The stored suffix, the passwords as entered (a stored one is never taken).
    expect(state.outputFiles).toEqual([join(engine.home, 'doc-locked.pdf')]);
    expect(state.options).toMatchObject({ ownerPassword: 'own er', userPassword: `us"er'$;é` });
    const stored = storage.get('pdf-encrypt-config') ?? '';
    expect(JSON.parse(stored)).toEqual({
      suffix: { enabled: true, value: '-locked' },
      outputFolder: 'Same folder',
      removeOriginal: false,
    });
    const everywhere = [
      ...storage.values(),
      JSON.stringify([...engine.data]),
      ...engine.logged.map(([, line]) => line),
    ].join('\n');
    expect(everywhere).not.toMatch(/own er|us"er/);

    // A new password after the run clears the result and keeps the list; a reset forgets both.
    encryptPdfTool.setOptions({ userPassword: 'other' });
    expect(encryptPdfTool.state.get()).toMatchObject({ processComplete: false, outputFiles: [] });
    encryptPdfTool.reset();
    expect(encryptPdfTool.state.get().options).toMatchObject({
      ownerPassword: '',
      userPassword: '',
    });
  });
});
