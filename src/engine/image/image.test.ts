/// <reference types="node" />
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installEngineProgram, type EngineProgram } from '../testing/fakeTools';
import { convertImageTo } from './convert';
import { optimizeImage } from './optimize';
import { getResizeArgs } from './resize';
import { convertToWebP } from './webp';

let engine: EngineProgram;
beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  engine = installEngineProgram();
});
afterEach(() => engine.cleanup());

const base = {
  suffix: { enabled: true, value: '-optimized' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  resize: false,
  resizeMethod: 'max-width',
  resizeMax: 800,
};

/** The smallest whole JPEG: its start and its end. */
const WHOLE_JPEG = Buffer.from([0xff, 0xd8, 0xff, 0xd9]);

function picture(name: string, content: string | Buffer = 'pixels'): string {
  const path = join(engine.home, name);
  writeFileSync(path, content);
  return path;
}

describe('getResizeArgs', () => {
  it.each([
    ['max-width', undefined, ['-resize', '800x>']],
    ['max-height', undefined, ['-resize', 'x800>']],
    ['min-width', undefined, ['-resize', '800x<']],
    ['min-height', undefined, ['-resize', 'x800<']],
    ['max-long-side', { width: 1200, height: 900 }, ['-resize', '800x>']],
    ['max-long-side', { width: 900, height: 900 }, ['-resize', 'x800>']],
    ['max-short-side', { width: 1200, height: 900 }, ['-resize', 'x800>']],
    ['max-short-side', { width: 900, height: 900 }, ['-resize', '800x>']],
    ['max-long-side', undefined, []],
    ['other', undefined, []],
  ])('%s with %o', (method, size, expected) => {
    expect(getResizeArgs(method, 800, size)).toEqual(expected);
  });
});

describe('PNG optimization', () => {
  it.each([
    ['retries while pngquant answers 99', [99, 99, 0], 80, ['80', '75', '70'], undefined],
    ['stops at once on any other status', [15], 80, ['80'], 'exit status: 15'],
    ['never runs at quality 0', [], 0, [], 'PNG optimization failed after multiple attempts'],
    [
      'gives up below 5',
      Array(16).fill(99),
      80,
      Array.from({ length: 16 }, (_, i) => String(80 - 5 * i)),
      'PNG optimization failed after multiple attempts',
    ],
  ])('%s', async (_, statuses, quality, tried, failure) => {
    const input = picture('photo.png');
    const qualities: string[] = [];
    const answers = [...statuses];
    engine.runBins.set('pngquant', (args) => {
      qualities.push(String(args[0]).replace(/^--quality=(\d+)-100$/, '$1'));
      const status = answers.shift();
      if (status !== 0) throw `Command failed with status: exit status: ${status}\nStderr: `;
      writeFileSync(String(args[2]), 'small');
      return ['', ''];
    });
    const run = optimizeImage(input, { ...base, quality });
    if (failure === undefined)
      await expect(run).resolves.toMatchObject({
        newPath: join(engine.home, 'photo-optimized.png'),
      });
    else
      await expect(run).rejects.toThrow(
        `Failed to optimize image: ${failure.startsWith('exit') ? '' : 'Error: '}`,
      );
    if (failure !== undefined) await expect(run).rejects.toThrow(failure);
    expect(qualities).toEqual(tried);
    expect(readdirSync(engine.temp)).toEqual([]);
    expect(readFileSync(input, 'utf8')).toBe('pixels');
  });

  it('takes ImageMagick for an upper-case extension', async () => {
    const input = picture('photo.PNG');
    const ran: string[][] = [];
    engine.executes.set('exec-magick', (args) => {
      ran.push(args);
      writeFileSync(String(args[args.length - 1]), 'small');
      return { code: 0 };
    });
    await optimizeImage(input, { ...base, quality: 70 });
    expect(ran[0]?.slice(1, 5)).toEqual(['-quality', '70', '-colorspace', 'sRGB']);
  });
});

describe('conversion', () => {
  it('fails before naming or running anything when cwebp is missing', async () => {
    const input = picture('photo.jpg');
    await expect(convertToWebP(input, base)).rejects.toThrow(
      `Failed to convert image to WebP: Error: cwebp binary not found at path: ${join(engine.root, 'appdata', 'lib', 'webp-x86_64', 'bin', 'cwebp')}`,
    );
    expect(readdirSync(engine.home)).toEqual(['photo.jpg']);
  });

  it('gives two parallel inputs of one stem two WebP files', async () => {
    const cwebp = join(engine.root, 'appdata', 'lib', 'webp-x86_64', 'bin');
    mkdirSync(cwebp, { recursive: true });
    writeFileSync(join(cwebp, 'cwebp'), '');
    const seenWhileRunning: string[][] = [];
    engine.runBins.set('cwebp', (args) => {
      seenWhileRunning.push(readdirSync(engine.home).sort());
      writeFileSync(String(args[3]), `webp of ${args[0]}`);
      return ['', ''];
    });
    const results = await Promise.all(
      [picture('photo.jpg'), picture('photo.png')].map((p) => convertToWebP(p, base)),
    );
    expect(results.map((r) => r.newPath).sort()).toEqual([
      join(engine.home, 'photo-optimized(1).webp'),
      join(engine.home, 'photo-optimized.webp'),
    ]);
    expect(readdirSync(engine.home).sort()).toEqual([
      'photo-optimized(1).webp',
      'photo-optimized.webp',
      'photo.jpg',
      'photo.png',
    ]);
    // No name is taken while the tool runs: a kill then leaves nothing under an output name.
    expect(seenWhileRunning.map((names) => names.filter((name) => name.endsWith('.webp')))).toEqual(
      [[], []],
    );
  });

  it("answers ImageMagick's failure when the fallback cannot write the target", async () => {
    const input = picture('photo.heic');
    engine.executes.set('exec-magick', () => ({ code: 1, stderr: 'no decode delegate' }));
    await expect(convertImageTo(input, { ...base, format: 'webp' })).rejects.toMatchObject({
      kind: 'exit',
      program: 'magick',
      message: 'Failed to convert image to webp: no decode delegate',
    });
  });

  it('converts the fallback copy once, and fails with the error output after a second failure', async () => {
    const input = picture('photo.heic');
    const reads: string[] = [];
    engine.executes.set('exec-magick', (args) => {
      reads.push(String(args[1]));
      return { code: 1, stderr: 'no decode delegate' };
    });
    engine.executes.set('sips', (args) => {
      writeFileSync(String(args[5]), 'copy');
      return { code: 0 };
    });
    await expect(
      convertImageTo(input, { ...base, format: 'jpg', removeOriginal: true }),
    ).rejects.toMatchObject({
      kind: 'exit',
      code: 1,
      message: 'Failed to convert image to jpg: no decode delegate',
    });
    expect(reads[0]).toBe(input);
    expect(reads[1]).toMatch(/-fallback\.jpg$/);
    expect(readFileSync(input, 'utf8')).toBe('pixels');
  });
});

describe('pictures as they are seen', () => {
  /** The WebP encoder in the tool library, writing what it read. */
  function encoder(read: string[]) {
    const bin = join(engine.root, 'appdata', 'lib', 'webp-x86_64', 'bin');
    mkdirSync(bin, { recursive: true });
    writeFileSync(join(bin, 'cwebp'), '');
    engine.runBins.set('cwebp', (args) => {
      read.push(String(args[0]));
      writeFileSync(String(args[3]), 'webp');
      return ['', ''];
    });
  }

  const seen = (format: 'jpeg' | 'heic', orientation: 1 | 6 | 8) =>
    ({ ok: true, width: 30, height: 40, orientation, format }) as const;

  it.each([
    ['an upright JPEG is encoded as it is', 'a.jpg', seen('jpeg', 1), true, 'the input', []],
    [
      'a turned JPEG is turned without a new encoding first',
      'b.jpg',
      seen('jpeg', 6),
      true,
      'jpegtran',
      [['-copy', 'none', '-perfect', '-rotate', '90']],
    ],
    [
      'a JPEG jpegtran cannot turn whole is turned by ImageMagick',
      'c.jpg',
      seen('jpeg', 8),
      false,
      'magick',
      [['-copy', 'none', '-perfect', '-rotate', '270']],
    ],
    ['a turned HEIC is turned by ImageMagick', 'd.heic', seen('heic', 6), true, 'magick', []],
  ])('%s', async (_, name, header, perfect, reader, turns) => {
    const input = picture(name, header.format === 'jpeg' ? WHOLE_JPEG : 'pixels');
    engine.pictures.set(input, header);
    const read: string[] = [];
    encoder(read);
    const jpegtran: string[][] = [];
    engine.runBins.set('jpegtran', (args) => {
      jpegtran.push(args.slice(0, 5));
      if (!perfect)
        throw 'Command failed with status: exit status: 1\nStderr: transformation is not perfect';
      writeFileSync(String(args[args.indexOf('-outfile') + 1]), 'turned');
      return ['', ''];
    });
    const magick: string[][] = [];
    engine.executes.set('exec-magick', (args) => {
      magick.push(args);
      writeFileSync(String(args.at(-1)), 'upright');
      return { code: 0 };
    });
    await convertToWebP(input, base);
    expect(jpegtran).toEqual(turns);
    const [source = ''] = read;
    if (reader === 'the input') expect(source).toBe(input);
    if (reader === 'jpegtran') expect(source).toMatch(/-b\.jpg\.upright\.jpg$/);
    if (reader === 'magick') {
      expect(magick[0]?.slice(0, 2)).toEqual([input, '-auto-orient']);
      expect(source).toBe(magick[0]?.at(-1));
    }
    expect(readdirSync(engine.temp)).toEqual([]);
  });

  it('turns before it scales, by the size as seen', async () => {
    const input = picture('tall.heic');
    const ran: string[][] = [];
    engine.executes.set('exec-magick', (args) => {
      ran.push(args);
      writeFileSync(String(args.at(-1)), 'converted');
      return { code: 0 };
    });
    await convertImageTo(input, {
      ...base,
      format: 'jpg',
      resize: true,
      resizeMethod: 'max-long-side',
      resizeMax: 2000,
      // Stored 4000x3000 and turned a quarter: seen taller than wide.
      originalSize: { width: 3000, height: 4000 },
    });
    expect(ran[0]?.slice(0, 7)).toEqual([
      'convert',
      input,
      '-auto-orient',
      '-colorspace',
      'sRGB',
      '-resize',
      'x2000>',
    ]);
  });
});
