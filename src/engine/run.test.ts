/// <reference types="node" />
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../common/testServices';
import { causeText, RunFailure } from './failure';
import { hasProgram, installPrograms, programPath } from './programs';
import { runBinFailure, runProgram, spawnProgram } from './run';
import { installEngineProgram, type EngineProgram } from './testing/fakeTools';

/** Each step of a test may wait this long on a busy machine. */
const WAIT = 5000;

let engine: EngineProgram;
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  engine = installEngineProgram();
});
afterEach(() => engine.cleanup());

describe('one failure value for every road', () => {
  it.each([
    [
      'an exit code',
      'Command failed with status: exit status: 99\nStderr: too noisy\n',
      { kind: 'exit', code: 99, end: { signal: null, stderr: 'too noisy\n' } },
    ],
    [
      'a signal with a core',
      'Command failed with status: signal: 11 (SIGSEGV) (core dumped)\nStderr: ',
      { kind: 'signal', code: null, end: { signal: 11, stderr: '' } },
    ],
    [
      'a start that failed',
      'Failed to execute process: No such file or directory (os error 2)',
      { kind: 'start', code: null },
    ],
  ])('reads run_bin with %s once, into a kind and a code', (_, text, expected) => {
    const failure = runBinFailure('pngquant', text);
    expect(failure).toMatchObject({ ...expected, program: 'pngquant', message: text });
  });

  it.each([
    ['exit code 0 with a warning', { code: 0, stderr: 'warning' }, false, undefined],
    [
      'a warning where it counts',
      { code: 0, stderr: 'warning\n' },
      true,
      { kind: 'output', message: 'warning' },
    ],
    [
      'a code and no output',
      { code: 3 },
      false,
      { kind: 'exit', code: 3, message: 'the program ended with exit code 3' },
    ],
    ['its error output', { code: 2, stderr: 'bad\n' }, false, { kind: 'exit', message: 'bad' }],
  ])('judges a named command that ended with %s', async (_, answer, stderrFails, expected) => {
    engine.executes.set('exec-magick', () => answer);
    const run = runProgram('magick', ['x'], { stderrFails });
    if (expected === undefined)
      await expect(run).resolves.toEqual({ stdout: '', stderr: 'warning' });
    else await expect(run).rejects.toMatchObject({ ...expected, program: 'magick' });
  });

  it('fails a refused start as a start, for both roads', async () => {
    await expect(runProgram('gs', [])).rejects.toMatchObject({
      kind: 'start',
      message: 'program exec-gs is not allowed',
    });
    await expect(runProgram('jpegoptim', [])).rejects.toMatchObject({ kind: 'start' });
  });

  it('keeps the exit code through every wrapping, with the texts the user reads', () => {
    const ran = runBinFailure('jpegoptim', 'Command failed with status: exit status: 2\nStderr: x');
    const step = RunFailure.step(`JPEG optimization failed: ${causeText(ran)}`, ran);
    const call = RunFailure.of('Failed to optimize image: ', step);
    expect(call).toMatchObject({ kind: 'exit', code: 2, program: 'jpegoptim' });
    expect(call.message).toBe(
      'Failed to optimize image: Error: JPEG optimization failed: Command failed with status: exit status: 2\nStderr: x',
    );
    expect(RunFailure.of('Outer: ', call).message).toBe(`Outer: ${call.message}`);
    expect(RunFailure.from('forbidden path: /etc')).toMatchObject({
      kind: 'step',
      message: 'forbidden path: /etc',
    });
  });
});

describe('a stop', () => {
  it('starts nothing once given, and ends a spawn that was waiting for its turn', async () => {
    const stop = new AbortController();
    stop.abort();
    await expect(runProgram('magick', [], { signal: stop.signal })).rejects.toMatchObject({
      kind: 'cancelled',
    });
    // The native queue holds the spawn; a stop meanwhile withdraws it: it never starts.
    engine.holdSpawns = true;
    const waiting = new AbortController();
    const closes: unknown[] = [];
    const spawning = spawnProgram(
      'ffmpeg',
      ['-i', 'a'],
      { close: (end) => closes.push(end) },
      { signal: waiting.signal },
    );
    await settle();
    waiting.abort();
    await expect(spawning).rejects.toMatchObject({ kind: 'cancelled' });
    expect(engine.admit()).toBe(0);
    expect(engine.spawned).toEqual([]);
    expect(closes).toEqual([]);
  });

  it('ends a running spawn', async () => {
    const stop = new AbortController();
    const child = await spawnProgram(
      'ytDlp',
      [],
      { close: () => undefined },
      { signal: stop.signal },
    );
    expect(engine.killed).toEqual([]);
    stop.abort();
    await vi.waitFor(() => expect(engine.killed).toEqual([child.pid]), WAIT);
  });
});

describe('the programs table', () => {
  it('installs each archive once, the WebP one for this machine', async () => {
    const installs: string[] = [];
    const lib = join(engine.root, 'appdata', 'lib');
    for (const archive of ['magick', 'ffmpeg', 'webp-x86_64']) {
      mkdirSync(join(lib, archive), { recursive: true });
    }
    engine.fw.handle('plugin:fs|exists', ({ path }) => {
      installs.push(String(path).slice(lib.length + 1));
      return true;
    });
    await installPrograms(['ffmpeg', 'ffprobe', 'magick', 'cwebp', 'sips', 'magick']);
    expect(installs.sort()).toEqual(['ffmpeg', 'magick', 'webp-x86_64']);
  });

  it('finds a program at its place in the tool library', async () => {
    const path = await programPath('cwebp');
    expect(path).toBe(join(engine.root, 'appdata', 'lib', 'webp-x86_64', 'bin', 'cwebp'));
    await expect(hasProgram('cwebp')).resolves.toBe(false);
    mkdirSync(join(path, '..'), { recursive: true });
    writeFileSync(path, '');
    await expect(hasProgram('cwebp')).resolves.toBe(true);
  });
});
