import { describe, expect, it } from 'vitest';
import { convertSize } from './convertSize';

describe('convertSize', () => {
  it.each([
    [0, '0 bytes'],
    [1, '1 bytes'],
    [2.5, '3 bytes'],
    [1000, '1000 bytes'],
    [1001, '1 KB'],
    [1500, '2 KB'],
    [999_999, '1000 KB'],
    [1_000_000, '1000 KB'],
    [1_000_001, '1.0 MB'],
    [1_150_000, '1.2 MB'],
    [1_250_000, '1.3 MB'],
    [1_000_000_000, '1000.0 MB'],
    [1_000_000_001, '1.0 GB'],
    [2_350_000_000, '2.4 GB'],
  ])('%d bytes read %s', (size, text) => {
    expect(convertSize(size)).toBe(text);
  });
});
