/// <reference types="node" />
import { mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { store } from '../../common/store';
import { downloadVideo } from '../../engine/download';
import { installEngineProgram, type EngineProgram } from '../../engine/testing/fakeTools';
import { optimizeVideo } from '../../engine/video';
import { downloadJob, mediaJob } from './engineJobs';
import { commonDefaults, type CommonOptions } from './jobs';
import { JobRunner } from './runner';

/** Each step of a test may wait this long on a busy machine. */
const WAIT = 5000;

let engine: EngineProgram;
beforeEach(async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.stubGlobal('localStorage', { getItem: () => null, setItem: () => undefined });
  engine = installEngineProgram();
  for (const [archive, file] of [
    ['ffmpeg', 'ffmpeg'],
    ['yt-dlp_macos', 'yt-dlp_macos'],
  ] as const) {
    mkdirSync(join(engine.root, 'appdata', 'lib', archive), { recursive: true });
    writeFileSync(join(engine.root, 'appdata', 'lib', archive, file), '');
  }
  await store.loadStore();
});
afterEach(() => engine.cleanup());

/** The ffmpeg run that reads `input`. */
const ffmpegOf = (input: string) => engine.spawned.find((tool) => tool.args.includes(input));

describe('the engine’s reporting jobs on the runner', () => {
  it('per file with progress: each row follows its ffmpeg, a stopped row ends canceled', async () => {
    const tool = new JobRunner<CommonOptions>({
      id: 'video-optimize',
      defaults: commonDefaults('-optimized'),
      files: { extensions: ['mp4'] },
      programs: () => ['ffmpeg'],
      storeAt: 'start',
      job: {
        kind: 'per-file',
        run: (file, options, job) =>
          mediaJob(job, (callbacks) => optimizeVideo(file.path, { ...options, ...callbacks })),
      },
    });
    const inputs = ['a.mp4', 'b.mp4'].map((name) => {
      const path = join(engine.home, name);
      writeFileSync(path, 'video');
      return path;
    });
    await tool.handleFiles(inputs);
    const run = tool.run();
    await vi.waitFor(() => expect(engine.spawned).toHaveLength(2), WAIT);
    const [a = '', b = ''] = inputs;
    const first = ffmpegOf(a);
    const second = ffmpegOf(b);
    first?.stderr('  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s\n');
    first?.stderr('frame=  1 size=   2kB time=00:00:05.00 bitrate=1kbits/s\r');
    await vi.waitFor(() => expect(tool.state.get().files[0]?.progress).toBe(50), WAIT);
    expect(tool.state.get().files[0]?.convertedSize).toBe(2048);
    tool.stop(b);
    writeFileSync(String(first?.args.at(-1)), 'smaller');
    first?.close(0);
    await run;
    expect(engine.killed).toEqual([second?.pid]);
    expect(
      tool.state.get().files.map((file) => [file.name, file.canceled, file.output ?? null]),
    ).toEqual([
      ['a.mp4', false, join(engine.home, 'a-optimized.mp4')],
      ['b.mp4', true, null],
    ]);
    expect(readdirSync(engine.temp)).toEqual([]);
  });

  it('an address: the download under its name, or canceled when stopped', async () => {
    engine.executes.set('exec-kill-all', () => {
      engine.spawned.at(-1)?.close(null, 9);
      return { code: 0 };
    });
    const tool = new JobRunner<{ outputFolder: string }>({
      id: 'other-download',
      defaults: { outputFolder: 'Downloads' },
      stored: false,
      job: {
        kind: 'address',
        run: (address, options, job) =>
          downloadJob(job, (progress, completion, signal) =>
            downloadVideo(
              address,
              'mp4',
              options.outputFolder,
              'clip',
              progress,
              completion,
              signal,
            ),
          ),
      },
    });
    tool.setAddress('http://127.0.0.1:1/v.mp4');
    const done = tool.run();
    await vi.waitFor(() => expect(engine.spawned).toHaveLength(1), WAIT);
    const temp = String(engine.spawned[0]?.args[engine.spawned[0].args.indexOf('--output') + 1]);
    writeFileSync(temp, 'video');
    engine.spawned[0]?.close(0);
    await done;
    expect(tool.state.get().outputFiles).toEqual([join(engine.home, 'clip.mp4')]);

    tool.reset(false);
    const stopped = tool.run();
    await vi.waitFor(() => expect(engine.spawned).toHaveLength(2), WAIT);
    tool.stopAll();
    await stopped;
    expect(tool.state.get()).toMatchObject({ outputFiles: [], processComplete: true });
    expect(readdirSync(engine.home)).toEqual(['clip.mp4']);
  });
});
