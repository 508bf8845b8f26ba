import { describe, expect, it } from 'vitest';
import { jpegIsComplete } from './jpegEnd';

const SOI = [0xff, 0xd8];
const EOI = [0xff, 0xd9];
/** A segment with a length and `body` bytes. */
const segment = (code: number, body: number[]) => [0xff, code, 0, body.length + 2, ...body];
const header = [...segment(0xe0, [0x4a, 0x46, 0x49, 0x46, 0]), ...segment(0xdb, [0, 1, 2, 3])];
/** A scan header and entropy-coded data with a stuffed zero and a restart marker. */
const scan = [...segment(0xda, [1, 1, 0, 0, 63, 0]), 0x12, 0xff, 0x00, 0x34, 0xff, 0xd0, 0x56];

describe('a JPEG that holds its whole picture', () => {
  it.each([
    ['a whole baseline file', [...SOI, ...header, ...scan, ...EOI], true],
    ['two scans (progressive)', [...SOI, ...header, ...scan, ...scan, ...EOI], true],
    ['fill bytes before the end', [...SOI, ...header, ...scan, 0xff, 0xff, 0xd9], true],
    [
      'a video appended after the end',
      [...SOI, ...header, ...scan, ...EOI, 0, 0, 0, 0x18, 0x66, 0x74],
      true,
    ],
    ['cut inside the scan', [...SOI, ...header, ...scan.slice(0, -2)], false],
    ['cut inside a segment', [...SOI, ...header.slice(0, 6)], false],
    [
      'cut after the scan header',
      [...SOI, ...header, ...segment(0xda, [1, 1, 0, 0, 63, 0])],
      false,
    ],
    ['no JPEG at all', [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a], false],
    ['garbage where a marker belongs', [...SOI, 0x12, 0x34, ...EOI], false],
  ])('%s: %s', (_, bytes, whole) => {
    expect(jpegIsComplete(new Uint8Array(bytes))).toBe(whole);
  });
});
