/// <reference types="node" />
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installEngineProgram, type EngineProgram } from '../../engine/testing/fakeTools';
import { store } from '../../common/store';
import { flipTool } from './flip/flipTool';
import { rotateTool } from './rotate/rotateTool';

let engine: EngineProgram;
let storage: Map<string, string>;
/** What the converter does: write the turned picture, or fail with a code and a text. */
let converter: (args: string[]) => { code: number; stderr?: string };

function setUp(failures: { cmd: string; prefix: string; text: string }[] = []) {
  engine = installEngineProgram({ failures });
  engine.executes.set('exec-sips', (args) => {
    const answer = converter(args);
    if (answer.code === 0) writeFileSync(String(args.at(-1)), 'turned');
    return answer;
  });
}

beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  storage = new Map();
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => storage.get(key) ?? null,
    setItem: (key: string, value: string) => void storage.set(key, value),
  });
  converter = () => ({ code: 0 });
  for (const tool of [flipTool, rotateTool]) tool.reset();
});
afterEach(() => engine.cleanup());

const logged = () => engine.logged.map(([, message]) => message);

function picture(): string {
  const path = join(engine.home, 'photo.png');
  writeFileSync(path, 'pixels');
  return path;
}

describe('a Save of Flip and Rotate', () => {
  it.each([
    {
      name: 'Flip',
      tool: flipTool,
      preset: 'image-flip-horizontal',
      line: 'Error flipping image: not a picture',
      stored: true,
    },
    {
      name: 'Rotate',
      tool: rotateTool,
      preset: 'image-rotate-90-cw',
      line: 'Image rotation failed with code 1: not a picture',
      stored: false,
    },
  ])(
    '$name logs a failing converter and keeps the picture; options stored after it: $stored',
    async ({ tool, preset, line, stored }) => {
      setUp();
      await store.loadStore();
      const input = picture();
      converter = () => ({ code: 1, stderr: 'not a picture\n' });
      await tool.handleFiles([input], false, preset);
      tool.setOptions({ outputFolder: 'Desktop' });
      await tool.run();

      expect(logged()).toContain(line);
      const state = tool.state.get();
      expect([state.files[0]?.path, state.processing, state.processComplete]).toEqual([
        input,
        false,
        false,
      ]);
      expect(storage.has(`${tool.spec.id}-config`)).toBe(stored);
      expect(readFileSync(input, 'utf8')).toBe('pixels');

      // A successful Save stores the options in either tool.
      converter = () => ({ code: 0 });
      await tool.run();
      expect(JSON.parse(storage.get(`${tool.spec.id}-config`) ?? '{}')).toMatchObject({
        outputFolder: 'Desktop',
      });
    },
  );

  it('counts a result whose original cannot be removed as made, with a note', async () => {
    setUp([{ cmd: 'remove', prefix: '/', text: 'Permission denied (os error 13)' }]);
    await store.loadStore();
    const input = picture();
    await rotateTool.handleFiles([input], false, 'image-rotate-180');
    rotateTool.setOptions({ outputFolder: 'Documents', removeOriginal: true });
    await rotateTool.run();
    expect(logged()).toContain(
      'Failed to remove original file <file>.png: Permission denied (os error 13)',
    );
    const state = rotateTool.state.get();
    expect(state).toMatchObject({
      processComplete: true,
      note: 'The original could not be removed: it or its folder is protected against changes.',
    });
    expect(state.files[0]?.path).toBe(input);
    expect(readFileSync(state.outputFiles[0] as string, 'utf8')).toBe('turned');
    expect(existsSync(input)).toBe(true);
  });

  it('logs a result that cannot be put in place, and keeps the original', async () => {
    setUp([{ cmd: 'rename', prefix: '/', text: 'permission denied' }]);
    await store.loadStore();
    const input = picture();
    await rotateTool.handleFiles([input], false, 'image-rotate-180');
    rotateTool.setOptions({ outputFolder: 'Documents', removeOriginal: true });
    await rotateTool.run();
    expect(logged()).toEqual(
      expect.arrayContaining([
        'Failed to move temporary file to output location: permission denied',
        'Image rotation failed: permission denied',
      ]),
    );
    expect(readFileSync(input, 'utf8')).toBe('pixels');
    expect(rotateTool.state.get().processComplete).toBe(false);
  });
});

describe('what Flip and Rotate show of the files they are given', () => {
  it.each([
    {
      name: 'a folder',
      make: (path: string) => mkdirSync(path),
      file: 'holiday',
      text: 'holiday is a folder: add the files inside it.',
    },
    {
      name: 'a path gone',
      make: () => undefined,
      file: 'gone.png',
      text: 'gone.png could not be read.',
    },
    {
      name: 'a file of another kind',
      make: (path: string) => writeFileSync(path, 'words'),
      file: 'notes.txt',
      text: 'notes.txt',
      unsupported: 'txt',
    },
  ])(
    '$name first: not shown, the picture shown stays, no Save by itself',
    async ({ make, file, text, unsupported }) => {
      setUp();
      await store.loadStore();
      storage.set('image-flip-config', '{}');
      const shown = picture();
      await flipTool.handleFiles([shown], false);
      const path = join(engine.home, file);
      make(path);
      await flipTool.handleFiles([path, shown], true, 'image-flip-horizontal');

      const state = flipTool.state.get();
      expect(state.notices).toEqual([unsupported === undefined ? { text } : { text, unsupported }]);
      expect([state.files[0]?.path, state.edit, state.processing]).toEqual([
        shown,
        { flipX: false, flipY: false },
        false,
      ]);
      // The next picture taken clears the notice.
      await flipTool.handleFiles([shown], false);
      expect(flipTool.state.get().notices).toEqual([]);
    },
  );
});
