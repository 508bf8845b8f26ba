import { describe, expect, it } from 'vitest';
import { pagePlacement, sizeSelectLabel, surfaceSize, toggledSize } from './svgConvert';

describe('SVG Convert', () => {
  it.each([
    [101, 50, 0.5, { width: 50, height: 25 }],
    [24, 24, 5, { width: 120, height: 120 }],
    [1, 1, 0.5, { width: 1, height: 1 }],
  ])('a %ix%i drawing at %f gives %j', (width, height, scale, surface) => {
    expect(surfaceSize(width, height, scale)).toEqual(surface);
  });

  it('puts a square drawing across the A4 page, centred', () => {
    const placed = pagePlacement(100, 100);
    expect(placed.x).toBe(0);
    expect(placed.width).toBeCloseTo(595.28);
    expect(placed.height).toBeCloseTo(595.28);
    expect(placed.y).toBeCloseTo(123.305);
  });

  it('keeps the icon sizes in the order of choosing', () => {
    expect(toggledSize([16, 32], 1024)).toEqual([16, 32, 1024]);
    expect(toggledSize([16, 32, 1024], 32)).toEqual([16, 1024]);
    expect(sizeSelectLabel([16, 1024])).toBe('(2) Selected');
    expect(sizeSelectLabel([])).toBe('Select sizes');
  });
});
