/// <reference types="node" />
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DiskFsOptions } from '../../framework/testing/diskFs';
import { installEngineProgram, type EngineProgram } from '../testing/fakeTools';
import { finishOutput, type Destination } from './finish';
import { holdOutput } from './uniqueName';

let engine: EngineProgram;
let out: string;
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => engine.cleanup());

function setUp(options: DiskFsOptions = {}) {
  engine = installEngineProgram(options);
  out = join(engine.home, 'out');
  mkdirSync(out);
}

/** A finished result in the temporary folder and an original beside the outputs. */
function job(original = 'photo.png') {
  const result = join(engine.temp, 'job-photo.png');
  writeFileSync(result, 'result');
  const input = join(out, original);
  writeFileSync(input, 'original');
  return { result, input };
}

const listing = () => readdirSync(out).sort();

describe('the finishing step', () => {
  it('puts the result in place before an original goes, for both kinds of destination', async () => {
    setUp();
    for (const held of [false, true]) {
      const { result, input } = job(held ? 'held.png' : 'named.png');
      const destination: Destination = held
        ? { held: await holdOutput(out, 'held-x{}.png') }
        : { directory: out, template: 'named-x{}.png' };
      // A planned name holds nothing on disk while the work runs.
      expect(listing()).not.toContain(held ? 'held-x.png' : 'named-x.png');
      const seen: string[] = [];
      const finished = await finishOutput({
        result,
        destination,
        originals: [input],
        removeOriginal: true,
        lines: {
          removing: () =>
            seen.push(readFileSync(join(out, held ? 'held-x.png' : 'named-x.png'), 'utf8')),
        },
      });
      expect(seen).toEqual(['result']);
      expect(finished).toEqual({
        path: join(out, held ? 'held-x.png' : 'named-x.png'),
        size: 6,
        replacedInput: false,
      });
      expect(existsSync(input)).toBe(false);
    }
    expect(listing()).toEqual(['held-x.png', 'named-x.png']);
    // Both originals wait in the user's trash, as the file managers leave them.
    expect(readdirSync(join(engine.trash, 'files')).sort()).toEqual(['held.png', 'named.png']);
    expect(readFileSync(join(engine.trash, 'files', 'held.png'), 'utf8')).toBe('original');
  });

  it('deletes an original on a file system without a trash', async () => {
    setUp({ trash: undefined });
    const { result, input } = job();
    await finishOutput({
      result,
      destination: { directory: out, template: 'photo-x{}.png' },
      originals: [input],
      removeOriginal: true,
    });
    expect(listing()).toEqual(['photo-x.png']);
    expect(existsSync(engine.trash)).toBe(false);
  });

  it('gives two jobs that planned one name two outputs, the first name to the first placed', async () => {
    setUp();
    const planned = await Promise.all([
      holdOutput(out, 'clip{}.mp4'),
      holdOutput(out, 'clip{}.mp4'),
    ]);
    expect(planned).toEqual([join(out, 'clip.mp4'), join(out, 'clip.mp4')]);
    const placed: string[] = [];
    for (const [i, held] of planned.entries()) {
      const result = join(engine.temp, `job${i}.mp4`);
      writeFileSync(result, `clip ${i}`);
      placed.push(
        (
          await finishOutput({
            result,
            destination: { held },
            originals: [],
            removeOriginal: false,
          })
        ).path,
      );
    }
    expect(placed).toEqual([join(out, 'clip.mp4'), join(out, 'clip(1).mp4')]);
    expect(placed.map((path) => readFileSync(path, 'utf8'))).toEqual(['clip 0', 'clip 1']);
  });

  it('counts a result whose original cannot be removed as made, with a note and a log line', async () => {
    setUp({
      failures: [{ cmd: 'remove', prefix: '/', text: 'Operation not permitted (os error 1)' }],
    });
    const { result, input } = job();
    const other = join(out, 'second.png');
    writeFileSync(other, 'second original');
    const finished = await finishOutput({
      result,
      destination: { directory: out, template: 'merged{}.png' },
      originals: [input, other],
      removeOriginal: true,
    });
    expect(finished).toMatchObject({
      path: join(out, 'merged.png'),
      note:
        'photo.png could not be removed: it or its folder is protected against changes.; ' +
        'second.png could not be removed: it or its folder is protected against changes.',
    });
    expect(readFileSync(finished.path, 'utf8')).toBe('result');
    expect(listing()).toEqual(['merged.png', 'photo.png', 'second.png']);
    expect(engine.logged.map(([, line]) => line)).toContain(
      'Failed to remove original file <file>.png: Operation not permitted (os error 1)',
    );
  });

  it('gives an original that the result replaces to the trash first, and keeps it otherwise', async () => {
    setUp();
    const { result, input } = job();
    const placed: string[] = [];
    const replaced = await finishOutput({
      result,
      destination: { directory: out, template: 'photo{}.png' },
      originals: [input],
      removeOriginal: true,
      lines: {
        placed: (path) => placed.push(path),
        // The result waits beside the original, whole, while the original goes.
        removing: () => placed.push(...listing().filter((name) => name.endsWith('.partial'))),
      },
    });
    expect(replaced).toEqual({ path: input, size: 6, replacedInput: true });
    expect(readFileSync(input, 'utf8')).toBe('result');
    expect(placed).toEqual([expect.stringMatching(/\.partial$/), input]);
    expect(listing()).toEqual(['photo.png']);
    expect(readFileSync(join(engine.trash, 'files', 'photo.png'), 'utf8')).toBe('original');
    const again = job('photo.png');
    const kept = await finishOutput({
      result: again.result,
      destination: { directory: out, template: 'photo{}.png' },
      originals: [again.input],
      removeOriginal: false,
    });
    expect(kept.path).toBe(join(out, 'photo(1).png'));
    expect(readFileSync(again.input, 'utf8')).toBe('original');
  });

  it('puts the result under the next free name when the original it was to replace stays', async () => {
    setUp({
      failures: [{ cmd: 'remove', prefix: '/', text: 'Permission denied (os error 13)' }],
    });
    const { result, input } = job();
    const finished = await finishOutput({
      result,
      destination: { directory: out, template: 'photo{}.png' },
      originals: [input],
      removeOriginal: true,
    });
    expect(finished).toEqual({
      path: join(out, 'photo(1).png'),
      size: 6,
      replacedInput: false,
      note: 'The original could not be removed: it or its folder is protected against changes.',
    });
    expect(listing()).toEqual(['photo(1).png', 'photo.png']);
    expect(readFileSync(input, 'utf8')).toBe('original');
    // The log names the kind of file only.
    expect(engine.logged.map(([, line]) => line)).toContain(
      'Failed to remove original file <file>.png: Permission denied (os error 13)',
    );
  });

  const stopped = new AbortController();
  stopped.abort();
  it.each([
    [
      'the move fails',
      { failures: [{ cmd: 'rename', prefix: '/', text: 'No space left on device (os error 28)' }] },
      undefined,
      'No space left on device',
    ],
    ['the job was stopped', {}, stopped.signal, 'Stopped'],
  ])(
    'leaves nothing under an output name and the original untouched when %s',
    async (_, options, signal, text) => {
      setUp(options);
      for (const held of [false, true]) {
        const { result, input } = job();
        const destination: Destination = held
          ? { held: await holdOutput(out, 'photo-x{}.png') }
          : { directory: out, template: 'photo-x{}.png' };
        await expect(
          finishOutput({ result, destination, originals: [input], removeOriginal: true, signal }),
        ).rejects.toSatisfy((failure: unknown) => String(failure).includes(text));
        expect(listing()).toEqual(['photo.png']);
        expect(readFileSync(input, 'utf8')).toBe('original');
        expect(readFileSync(result, 'utf8')).toBe('result');
      }
    },
  );
});
