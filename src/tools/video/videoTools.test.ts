/// <reference types="node" />
// The video tools on the job runner with the engine's fake tools: a stop per row (also of a
// job still waiting for its turn), "Cancel" for all and "Try again", and the rows' own
// thumbnails.
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { store } from '../../common/store';
import { installEngineProgram, type EngineProgram } from '../../engine/testing/fakeTools';
import { allEndedWithoutResult, overallProgress } from '../kit/mediaRun';
import { convertVideoTool } from './convert/convertVideoTool';
import { speedVideoTool } from './speed/speedVideoTool';

const WAIT = 5000;

let engine: EngineProgram;
beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => undefined });
  engine = installEngineProgram();
  const lib = join(engine.root, 'appdata', 'lib', 'ffmpeg');
  mkdirSync(lib, { recursive: true });
  writeFileSync(join(lib, 'ffmpeg'), '');
  // The first frame of every listed video: a file where ffmpeg was told to write it.
  engine.executes.set('exec-ffmpeg', (args) => {
    writeFileSync(String(args.at(-1)), 'jpeg');
    return { code: 0 };
  });
  await store.loadStore();
});
afterEach(() => {
  convertVideoTool.reset();
  speedVideoTool.reset();
  engine.cleanup();
});

function videos(...names: string[]): string[] {
  return names.map((name) => {
    const path = join(engine.home, name);
    mkdirSync(join(path, '..'), { recursive: true });
    writeFileSync(path, 'video');
    return path;
  });
}

const ffmpegOf = (input: string) => engine.spawned.find((tool) => tool.args.includes(input));
const finish = (input: string) => {
  const tool = ffmpegOf(input);
  writeFileSync(String(tool?.args.at(-1)), 'converted');
  tool?.close(0);
};
const rows = () =>
  convertVideoTool.state
    .get()
    .files.map((file) => [file.name, file.completed, file.canceled, file.output ?? null]);

describe('the media run', () => {
  it('stops one of three rows, even one still waiting for its turn, and counts two made', async () => {
    const [a = '', b = '', c = ''] = videos('a.mov', 'b.mov', 'c.mov');
    await convertVideoTool.handleFiles([a, b, c]);
    expect(convertVideoTool.state.get().options).toMatchObject({ format: 'mp4', codec: 'h264' });
    engine.holdSpawns = true;
    const run = convertVideoTool.run();
    await vi.waitFor(() => expect(engine.pending()).toBe(3), WAIT);
    expect(engine.admit(2)).toBe(2);
    await vi.waitFor(() => expect(engine.spawned).toHaveLength(2), WAIT);
    // The third waits behind the two: stopped, it ends at once and never starts.
    convertVideoTool.stop(c);
    await vi.waitFor(() => expect(rows()[2]).toEqual(['c.mov', true, true, null]), WAIT);
    expect(convertVideoTool.state.get().processing).toBe(true);
    finish(a);
    finish(b);
    await run;
    expect(engine.admit()).toBe(0);
    expect(engine.spawned).toHaveLength(2);
    expect(rows()).toEqual([
      ['a.mov', true, false, join(engine.home, 'a-converted.mp4')],
      ['b.mov', true, false, join(engine.home, 'b-converted.mp4')],
      ['c.mov', true, true, null],
    ]);
    const state = convertVideoTool.state.get();
    expect([state.processComplete, state.outputFiles.length]).toEqual([true, 2]);
    expect(overallProgress(state.files)).toBe(67);
  });

  it('"Cancel" ends every job canceled; "Try again" runs them all anew', async () => {
    const inputs = videos('one.mp4', 'two.mp4');
    await speedVideoTool.handleFiles(inputs);
    const first = speedVideoTool.run();
    await vi.waitFor(() => expect(engine.spawned).toHaveLength(2), WAIT);
    speedVideoTool.stopAll();
    expect(speedVideoTool.state.get().processing).toBe(false);
    await first;
    let state = speedVideoTool.state.get();
    expect(state.processComplete).toBe(true);
    expect(allEndedWithoutResult(state.files)).toBe(true);
    expect(engine.killed).toHaveLength(2);
    expect(readdirSync(engine.temp).filter((name) => !name.endsWith('.jpg'))).toEqual([]);

    const again = speedVideoTool.retry();
    await vi.waitFor(() => expect(engine.spawned).toHaveLength(4), WAIT);
    expect(speedVideoTool.state.get().files.every((file) => !file.canceled)).toBe(true);
    for (const input of inputs) {
      const tool = engine.spawned.filter((one) => one.args.includes(input)).at(-1);
      writeFileSync(String(tool?.args.at(-1)), 'faster');
      tool?.close(0);
    }
    await again;
    state = speedVideoTool.state.get();
    // In the order the jobs finished.
    expect([...state.outputFiles].sort()).toEqual([
      join(engine.home, 'one-speed-changed.mp4'),
      join(engine.home, 'two-speed-changed.mp4'),
    ]);
  });
});

describe('the rows’ thumbnails', () => {
  it('are private to each row: removing one row removes only its own', async () => {
    const [left = '', right = ''] = videos('left/clip.mp4', 'right/clip.mp4');
    await convertVideoTool.handleFiles([left, right]);
    const thumbnails = convertVideoTool.state.get().files.map((file) => file.thumbnail ?? '');
    expect(new Set(thumbnails).size).toBe(2);
    expect(thumbnails.every((path) => path.startsWith(engine.temp) && existsSync(path))).toBe(true);
    // Listing a file again makes no second picture that stays behind.
    await convertVideoTool.handleFiles([left]);
    await vi.waitFor(() => expect(readdirSync(engine.temp)).toHaveLength(2), WAIT);
    expect(convertVideoTool.state.get().files).toHaveLength(2);

    convertVideoTool.removeItem(left);
    await vi.waitFor(() => expect(existsSync(thumbnails[0] ?? '')).toBe(false), WAIT);
    expect(existsSync(thumbnails[1] ?? '')).toBe(true);
    convertVideoTool.reset();
    await vi.waitFor(() => expect(readdirSync(engine.temp)).toEqual([]), WAIT);
  });
});
