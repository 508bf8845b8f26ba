/// <reference types="node" />
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../common/testServices';
import { installEngineProgram, type EngineProgram } from '../testing/fakeTools';
import { downloadVideo, downloadYoutubeAudio } from './downloads';
import { cleanTitle, downloadProgress, secondsToHms, titleStem } from './names';

describe('names and progress', () => {
  it.each([
    ['[download]  45.3% of 10MiB', false, 46],
    ['\r[download]  99.95% of 10MiB', false, 100],
    ['\r[download]  99.95% of 10MiB', true, undefined],
    ['[download] 100% of 10MiB', false, undefined],
    ['45.3% done', false, undefined],
  ])('%j (anchored %s) gives %s', (piece, anchored, value) => {
    expect(downloadProgress(piece, anchored)).toBe(value);
  });

  it.each([
    ['a/b\nc', 'abc'],
    ['', 'video'],
    [' /\n ', 'video'],
    ['日'.repeat(100), '日'.repeat(66)],
    [`${'a'.repeat(199)}é`, 'a'.repeat(199)],
  ])('names the file of title %j %j', (title, stem) => {
    expect(titleStem(title, 'video')).toBe(stem);
  });

  it('cleans titles and writes times', () => {
    expect(cleanTitle('a/b\nc{d}.e\u007f\u0000')).toBe('abc{d}.e');
    expect([3725, 59, 0, 360000, 12.5, 213].map(secondsToHms)).toEqual([
      '01:02:05',
      '00:00:59',
      '00:00:00',
      '100:00:00',
      '00:00:12.5',
      '00:03:33',
    ]);
  });
});

describe('a download run', () => {
  let engine: EngineProgram;
  beforeEach(() => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    engine = installEngineProgram();
    for (const archive of ['yt-dlp_macos', 'scripts', 'ffmpeg']) {
      mkdirSync(join(engine.root, 'appdata', 'lib', archive), { recursive: true });
    }
    writeFileSync(join(engine.root, 'appdata', 'lib', 'yt-dlp_macos', 'yt-dlp_macos'), '');
    writeFileSync(join(engine.root, 'appdata', 'lib', 'ffmpeg', 'ffmpeg'), '');
  });
  afterEach(() => engine.cleanup());

  const outputOf = (args: string[]) => String(args[args.indexOf('--output') + 1]);

  it('moves the file to the first free name, reports 100 once and completes once', async () => {
    writeFileSync(join(engine.home, 'My 50% clip.mp4'), 'older');
    const progress: number[] = [];
    const completions: boolean[] = [];
    const handle = await downloadVideo(
      'http://127.0.0.1:1/v.mp4',
      'mp4',
      'Downloads',
      'My 50% clip',
      (p) => progress.push(p),
      (c) => completions.push(c),
    );
    expect(handle.output).toBe(join(engine.home, 'My 50% clip(1).mp4'));
    const [tool] = engine.spawned;
    const temp = outputOf(tool?.args ?? []);
    expect(tool?.args[0]).toBe('--ignore-config');
    expect(tool?.args.slice(-2)).toEqual(['--', 'http://127.0.0.1:1/v.mp4']);
    tool?.stdout('[download]  50.0% of 2KiB\r');
    tool?.stdout('[download] 100.0% of 2KiB\r');
    tool?.stdout('[download] 100.0% of 2KiB in 00:00\n');
    writeFileSync(temp.replaceAll('%%', '%'), 'video');
    tool?.close(0);
    await vi.waitFor(() => expect(completions).toEqual([false]));
    expect(progress).toEqual([0, 50, 100]);
    expect(readFileSync(handle.output, 'utf8')).toBe('video');
    expect(readdirSync(engine.temp)).toEqual([]);
  });

  it('completes once when an error report comes before the close, leaving nothing behind', async () => {
    const completions: boolean[] = [];
    const handle = await downloadYoutubeAudio(
      'http://127.0.0.1:1/a',
      'bestaudio',
      'Downloads',
      'Song',
      () => undefined,
      (c) => completions.push(c),
    );
    const [tool] = engine.spawned;
    writeFileSync(outputOf(tool?.args ?? []), 'whole file');
    tool?.error('invalid UTF-8 sequence');
    tool?.close(0);
    await vi.waitFor(() => expect(readdirSync(engine.temp)).toEqual([]));
    expect(completions).toEqual([true]);
    expect(readdirSync(engine.home)).toEqual([]);
    await handle.cancel();
    expect(engine.killed).toEqual([]);
  });

  it('runs the kill script on cancel; the killed run completes canceled once and keeps no file', async () => {
    const killedWith: string[][] = [];
    engine.executes.set('exec-kill-all', (args) => {
      killedWith.push(args);
      engine.spawned[0]?.close(null, 9);
      return { code: 0 };
    });
    const completions: boolean[] = [];
    const handle = await downloadYoutubeAudio(
      'http://127.0.0.1:1/a',
      'bestaudio',
      'Downloads',
      'Song',
      () => undefined,
      (c) => completions.push(c),
    );
    const [tool] = engine.spawned;
    writeFileSync(`${outputOf(tool?.args ?? [])}.part`, 'partial');
    await handle.cancel();
    await vi.waitFor(() => expect(completions).toEqual([true]));
    await settle();
    expect(killedWith).toEqual([[String(tool?.pid)]]);
    expect(readdirSync(engine.temp)).toEqual([]);
    expect(readdirSync(engine.home)).toEqual([]);
    await handle.cancel();
    expect(killedWith).toHaveLength(1);
  });

  it('refuses "Same folder" before yt-dlp starts, with one completion', async () => {
    const completions: boolean[] = [];
    await expect(
      downloadVideo(
        'http://127.0.0.1:1/v',
        'mp4',
        'Same folder',
        't',
        () => undefined,
        (c) => completions.push(c),
      ),
    ).rejects.toThrow('Failed to determine output directory');
    expect(completions).toEqual([true]);
    expect(engine.spawned).toEqual([]);
  });
});
