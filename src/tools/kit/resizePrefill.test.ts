import { describe, expect, it } from 'vitest';
import { prefillValue } from './resizePrefill';

const pictures = [
  { dimensions: { width: 4000, height: 3000 } },
  { dimensions: { width: 1000, height: 2000 } },
  {},
];

describe('the resize prefill', () => {
  it.each([
    ['max-width', 4000],
    ['min-width', 4000],
    ['max-height', 3000],
    ['min-height', 3000],
    ['max-long-side', 4000],
    ['max-short-side', 3000],
  ])('%s proposes %i', (method, value) => {
    expect(prefillValue(method, pictures)).toBe(value);
  });

  it('proposes nothing before a picture was measured', () => {
    expect(prefillValue('max-width', [{}])).toBeUndefined();
  });
});
