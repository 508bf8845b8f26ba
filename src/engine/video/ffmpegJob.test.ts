/// <reference types="node" />
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../common/testServices';
import { installEngineProgram, type EngineProgram } from '../testing/fakeTools';
import { changeVideoSpeed, convertVideo, optimizeVideo, trimVideo } from './operations';
import type { MediaTransformOptions, MediaTransformProgress } from './types';

let engine: EngineProgram;
let input: string;
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  engine = installEngineProgram();
  mkdirSync(join(engine.root, 'appdata', 'lib', 'ffmpeg'), { recursive: true });
  writeFileSync(join(engine.root, 'appdata', 'lib', 'ffmpeg', 'ffmpeg'), '');
  input = join(engine.home, 'clip.mp4');
  writeFileSync(input, 'original video');
});
afterEach(() => engine.cleanup());

function job(extra: Partial<MediaTransformOptions> = {}) {
  const progress: MediaTransformProgress[] = [];
  const closes: [number | null, string | null][] = [];
  const options: MediaTransformOptions = {
    suffix: { enabled: true, value: '-optimized' },
    outputFolder: 'Same folder',
    removeOriginal: false,
    progress: (value) => progress.push(value),
    onClose: (code, path) => closes.push([code, path]),
    ...extra,
  };
  return { options, progress, closes };
}

/** ffmpeg writes its result to the last argument. */
const writeResult = (args: string[], content: string) =>
  writeFileSync(args[args.length - 1] as string, content);

describe('an ffmpeg job', () => {
  it('replaces the input in place, reports 100 once and closes once with the path', async () => {
    const { options, progress, closes } = job({ removeOriginal: true });
    await optimizeVideo(input, options);
    const [tool] = engine.spawned;
    expect(tool?.program).toBe('exec-ffmpeg');
    tool?.stderr('  Duration: 00:00:16.00, start: 0.000000, bitrate: 1 kb/s\n');
    tool?.stderr('frame=  120 size=     512kB time=00:00:08.00 bitrate=1kbits/s\r');
    tool?.stderr('frame=  240 size=    1024kB time=00:00:16.00 bitrate=1kbits/s\r');
    tool?.stderr('frame=  240 Lsize=    1030kB time=00:00:16.00 bitrate=1kbits/s\n');
    writeResult(tool?.args ?? [], 'smaller');
    tool?.close(0);
    await vi.waitFor(() => expect(closes).toHaveLength(1));
    expect(closes).toEqual([[0, input]]);
    expect(readFileSync(input, 'utf8')).toBe('smaller');
    expect(progress.map((p) => p.percentage)).toEqual([0, 50, 100]);
    expect(readdirSync(engine.temp)).toEqual([]);
  });

  it('reports 100 at the end of a job whose lines never got there', async () => {
    const { options, progress, closes } = job();
    await convertVideo(input, { ...options, format: 'webm', codec: 'vp9' });
    const [tool] = engine.spawned;
    writeResult(tool?.args ?? [], 'converted');
    tool?.close(0);
    await vi.waitFor(() => expect(closes).toHaveLength(1));
    expect(closes).toEqual([[0, join(engine.home, 'clip-optimized.webm')]]);
    expect(progress).toEqual([
      { percentage: 0, newSize: 0 },
      { percentage: 100, newSize: 9 },
    ]);
    expect(readFileSync(input, 'utf8')).toBe('original video');
  });

  it.each([
    ['a cancel', null],
    ['a non-zero exit', 1],
  ])('after %s closes once without a path and leaves no temporary file', async (_, code) => {
    const { options, closes } = job();
    const handle = await changeVideoSpeed(input, { ...options, speed: 0.25 });
    const [tool] = engine.spawned;
    writeResult(tool?.args ?? [], 'partial');
    if (code === null) await handle.cancel();
    else tool?.close(code);
    await vi.waitFor(() => expect(closes).toHaveLength(1));
    await settle();
    expect(closes).toEqual([[code, null]]);
    expect(readdirSync(engine.temp)).toEqual([]);
    expect(readdirSync(engine.home)).toEqual(['clip.mp4']);
    await handle.cancel();
    expect(engine.killed).toHaveLength(code === null ? 1 : 0);
  });

  it('closes with 1 and keeps the input when the result cannot be put in place', async () => {
    const { options, closes } = job({
      outputFolder: join(engine.root, 'missing'),
      removeOriginal: true,
    });
    await optimizeVideo(input, options);
    const [tool] = engine.spawned;
    writeResult(tool?.args ?? [], 'smaller');
    tool?.close(0);
    await vi.waitFor(() => expect(closes).toHaveLength(1));
    expect(closes).toEqual([[1, null]]);
    expect(readFileSync(input, 'utf8')).toBe('original video');
  });

  it('refuses a trim range that does not move forward, without starting ffmpeg', async () => {
    const { options, closes } = job();
    await expect(
      trimVideo(input, {
        ...options,
        duration: ['00:00:10', '00:00:10'],
        reEncode: false,
        mute: false,
      }),
    ).rejects.toThrow(
      'Video trim failed: Error: Invalid duration range - start must be before end',
    );
    expect(engine.spawned).toEqual([]);
    expect(closes).toEqual([]);
    expect(existsSync(input)).toBe(true);
  });
});
