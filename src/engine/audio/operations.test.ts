/// <reference types="node" />
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installEngineProgram, type EngineProgram } from '../testing/fakeTools';
import type { MediaTransformOptions } from '../video/types';
import { convertAudio, optimizeAudio } from './operations';

let engine: EngineProgram;
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  engine = installEngineProgram();
  mkdirSync(join(engine.root, 'appdata', 'lib', 'ffmpeg'), { recursive: true });
  writeFileSync(join(engine.root, 'appdata', 'lib', 'ffmpeg', 'ffmpeg'), '');
});
afterEach(() => engine.cleanup());

const options = (suffix: string): MediaTransformOptions => ({
  suffix: { enabled: true, value: suffix },
  outputFolder: 'Same folder',
  removeOriginal: false,
  progress: () => undefined,
  onClose: () => undefined,
});

const input = (name: string): string => {
  const path = join(engine.home, name);
  writeFileSync(path, 'sound');
  return path;
};

/** The arguments of the one ffmpeg run, with the input and the job's temporary file named. */
function lastRun(file: string): string[] {
  const args = engine.spawned.at(-1)?.args ?? [];
  const temp = args.at(-1) ?? '';
  expect(temp.startsWith(engine.temp)).toBe(true);
  return args.map((arg) => (arg === file ? 'IN' : arg === temp ? `TEMP:${nameOf(temp)}` : arg));
}

// The temporary name after the job's private part.
const nameOf = (temp: string): string =>
  temp.slice(temp.lastIndexOf('/') + 1).replace(/^.{21}-/, '');

describe('audio jobs keep only the sound', () => {
  it.each([
    ['song.flac.wav', 'm4a', ['-i', 'IN', '-vn', 'TEMP:song.flac.m4a']],
    ['cover.mp3', 'OGG', ['-i', 'IN', '-vn', 'TEMP:cover.ogg']],
  ])('convertAudio of %s to %s runs %j', async (name, format, expected) => {
    const file = input(name);
    await convertAudio(file, { ...options('-converted'), format });
    expect(lastRun(file)).toEqual(expected);
  });

  it.each([
    ['song.ogg', ['-c:a', 'libvorbis', '-b:a', '192k'], 'song.ogg'],
    ['song.wav', ['-c:a', 'pcm_s16le'], 'song.wav'],
    ['SONG.MP3', ['-c:a', 'libmp3lame', '-b:a', '192k'], 'SONG.MP3'],
  ])('optimizeAudio of %s encodes with %j', async (name, encoder, temp) => {
    const file = input(name);
    await optimizeAudio(file, options('-optimized'));
    expect(lastRun(file)).toEqual(['-i', 'IN', '-vn', ...encoder, `TEMP:${temp}`]);
  });

  it.each([
    [
      () => convertAudio(input('song.wav'), { ...options('-converted'), format: 'mp4' }),
      'Audio conversion failed: Error: Unsupported audio format: mp4',
    ],
    [
      () => optimizeAudio(input('song.'), options('-optimized')),
      'Audio optimization failed: Error: Unsupported audio format: ',
    ],
    [
      () => optimizeAudio(input('song.flac'), options('-optimized')),
      'Audio optimization failed: Error: Unsupported audio format: flac',
    ],
  ])('refuses a format it has no encoder for before ffmpeg starts (%#)', async (start, text) => {
    await expect(start()).rejects.toThrow(text);
    expect(engine.spawned).toEqual([]);
    expect(readdirSync(engine.temp)).toEqual([]);
  });
});
