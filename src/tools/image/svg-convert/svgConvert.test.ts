import { describe, expect, it } from 'vitest';
import { sizeSelectLabel, toggledSize } from './svgConvert';

describe('SVG Convert', () => {
  it('keeps the icon sizes in the order of choosing', () => {
    expect(toggledSize([16, 32], 1024)).toEqual([16, 32, 1024]);
    expect(toggledSize([16, 32, 1024], 32)).toEqual([16, 1024]);
    expect(sizeSelectLabel([16, 1024])).toBe('(2) Selected');
    expect(sizeSelectLabel([])).toBe('Select sizes');
  });
});
