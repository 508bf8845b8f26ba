import { describe, expect, it } from 'vitest';
import { assembleIco, type ImageEntry } from './icoConvert';

const entry = (size: number, length = 10): ImageEntry => ({
  size,
  width: size,
  height: size,
  data: new Uint8Array(length).fill(size % 251),
});

describe('assembleIco', () => {
  it('lays out the default sizes after a 118-byte header and directory', () => {
    const sizes = [16, 24, 32, 48, 64, 128, 256];
    const bytes = assembleIco(sizes.map((size) => entry(size, size)));
    const view = new DataView(bytes.buffer);
    expect([view.getUint16(0, true), view.getUint16(2, true), view.getUint16(4, true)]).toEqual([
      0, 1, 7,
    ]);
    expect(view.getUint32(6 + 12, true)).toBe(118);
    let offset = 118;
    sizes.forEach((size, i) => {
      const at = 6 + 16 * i;
      expect([bytes[at], bytes[at + 1]]).toEqual(size >= 256 ? [0, 0] : [size, size]);
      expect([view.getUint16(at + 4, true), view.getUint16(at + 6, true)]).toEqual([1, 32]);
      expect([view.getUint32(at + 8, true), view.getUint32(at + 12, true)]).toEqual([size, offset]);
      expect(bytes[offset]).toBe(size % 251);
      offset += size;
    });
    expect(bytes.length).toBe(offset);
  });

  it.each([
    ['an empty list', [], [0, 1, 0]],
    ['256 before 16, kept in order', [256, 16], [0, 1, 2]],
    ['512 and 1024 as 0', [512, 1024], [0, 1, 2]],
  ])('%s', (_, sizes, header) => {
    const bytes = assembleIco(sizes.map((size) => entry(size)));
    expect(Array.from(bytes.slice(0, 6))).toEqual([header[0], 0, header[1], 0, header[2], 0]);
    if (sizes.length > 0) expect(bytes[6]).toBe((sizes[0] as number) >= 256 ? 0 : sizes[0]);
  });
});
