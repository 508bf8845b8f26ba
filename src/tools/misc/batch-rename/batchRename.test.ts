/// <reference types="node" />
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installEngineProgram, type EngineProgram } from '../../../engine/testing/fakeTools';
import { batchRenameTool as tool, changeOptions, syncFiles } from './batchRenameTool';
import { RENAME_DEFAULTS } from './preview';

const signals = vi.hoisted(() => ({ sent: [] as Record<string, unknown>[] }));
vi.mock('../../../common/signals', () => ({
  toActionType: (id: string) => id.replaceAll('-', '_').toUpperCase(),
  sendSignal: async (_name: string, payload: Record<string, unknown>) => {
    signals.sent.push(payload);
  },
}));

let engine: EngineProgram;
let folder: string;
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  signals.sent.length = 0;
  engine = installEngineProgram();
  folder = join(engine.home, 'files');
  mkdirSync(folder);
  tool.reset();
});
afterEach(() => engine.cleanup());

/** Files whose content is their first name, so a lost or mixed-up file shows. */
function files(...names: string[]): string[] {
  return names.map((name) => {
    writeFileSync(join(folder, name), name);
    return join(folder, name);
  });
}
const disk = () =>
  Object.fromEntries(
    readdirSync(folder).map((name) => [name, readFileSync(join(folder, name), 'utf8')]),
  );
const rows = () =>
  tool.state.get().files.map((file) => [file.name, file.completed, file.error ?? 'renamed']);

describe('Batch Rename', () => {
  it('swaps two names, refuses a taken one and a name with "/", and loses no file', async () => {
    // "1" listed first becomes 0, "0" becomes 1: the two swap.
    files('unlisted.txt', 'x.txt');
    await tool.handleFiles(files('1.txt', '0.txt', 'unlisted-target.txt'));
    changeOptions({
      action: 'replace_text',
      match: ['1', '0', '-target'],
      input: '{{file_number}}',
    });
    changeOptions({ digits: 1 });
    expect(tool.state.get().plan.map((entry) => entry.target)).toEqual([
      '0.txt',
      '1.txt',
      'unlisted2.txt',
    ]);
    await tool.run();
    expect(disk()).toEqual({
      '0.txt': '1.txt',
      '1.txt': '0.txt',
      'unlisted.txt': 'unlisted.txt',
      'unlisted2.txt': 'unlisted-target.txt',
      'x.txt': 'x.txt',
    });
    expect(signals.sent).toEqual([{ actionType: 'BATCH_RENAME', fileCount: 3 }]);

    tool.reset();
    await tool.handleFiles([...files('a.txt', 'b.txt'), join(folder, 'x.txt')]);
    changeOptions({ action: 'replace_text', match: ['a', 'b', 'x'], input: 'sub/' });
    await tool.run();
    expect(rows()).toEqual([
      ['a.txt', true, 'The new name contains "/".'],
      ['b.txt', true, 'The new name contains "/".'],
      ['x.txt', true, 'The new name contains "/".'],
    ]);
    tool.reset();
    await tool.handleFiles([join(folder, 'x.txt'), join(folder, '0.txt')]);
    changeOptions({ action: 'replace_text', match: ['x', '0'], input: 'twin' });
    await tool.run();
    expect(rows()).toEqual([
      ['x.txt', true, 'renamed'],
      ['0.txt', true, 'Another file is renamed to twin.txt.'],
    ]);
    tool.reset();
    await tool.handleFiles([join(folder, '1.txt')]);
    changeOptions({ action: 'replace_text', match: ['1'], input: 'unlisted' });
    await tool.run();
    expect(rows()).toEqual([['1.txt', true, 'unlisted.txt already exists.']]);
    // A file gone since it was listed fails alone, in words that say so.
    tool.reset();
    await tool.handleFiles(files('gone.txt', 'stays.txt'));
    rmSync(join(folder, 'gone.txt'));
    changeOptions({ action: 'add_prefix', input: 'new-' });
    await tool.run();
    expect(rows()).toEqual([
      ['gone.txt', true, 'This file could not be renamed: it was moved or removed meanwhile.'],
      ['stays.txt', true, 'renamed'],
    ]);
    rmSync(join(folder, 'new-stays.txt'));
    expect(disk()).toEqual({
      '0.txt': '1.txt',
      '1.txt': '0.txt',
      'a.txt': 'a.txt',
      'b.txt': 'b.txt',
      'twin.txt': 'x.txt',
      'unlisted.txt': 'unlisted.txt',
      'unlisted2.txt': 'unlisted-target.txt',
    });
    // A run that renamed nothing sends nothing.
    expect(signals.sent.map((signal) => signal.fileCount)).toEqual([3, 1, 1]);
  });

  it('lists the renamed files under their new names, for another round', async () => {
    await tool.handleFiles(files('photo.jpg', 'kept.jpg'));
    changeOptions({ action: 'replace_text', match: ['photo', 'kept'], input: '{{file_number}}-2' });
    changeOptions({ digits: 2 });
    await tool.run();
    expect(rows()).toEqual([
      ['photo.jpg', true, 'renamed'],
      ['kept.jpg', true, 'renamed'],
    ]);
    // Any input after the run lists the new names first, with the options back to defaults.
    changeOptions({ action: 'add_suffix' });
    const { files: listed, options, processComplete } = tool.state.get();
    expect(listed.map((file) => [file.name, file.path, file.completed])).toEqual([
      ['00-2.jpg', join(folder, '00-2.jpg'), false],
      ['01-2.jpg', join(folder, '01-2.jpg'), false],
    ]);
    expect([options, processComplete]).toEqual([
      { ...RENAME_DEFAULTS, action: 'add_suffix' },
      false,
    ]);
    changeOptions({ input: '_v' });
    expect(tool.state.get().plan.map((entry) => entry.target)).toEqual([
      '00-2_v.jpg',
      '01-2_v.jpg',
    ]);
    await tool.run();
    syncFiles();
    expect(tool.state.get().files.map((file) => file.name)).toEqual(['00-2_v.jpg', '01-2_v.jpg']);
    expect(disk()).toEqual({ '00-2_v.jpg': 'photo.jpg', '01-2_v.jpg': 'kept.jpg' });
  });
});
