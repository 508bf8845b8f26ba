import { describe, expect, it } from 'vitest';
import { placeBeside, type Placement } from './placement';

const viewport = { width: 400, height: 300 };
const bubble = { width: 100, height: 30 };
// A 40 x 20 trigger in the middle of the window.
const middle = { x: 180, y: 140, width: 40, height: 20 };

describe('placeBeside', () => {
  it.each<[Placement, number, number, string]>([
    ['top', 150, 110, 'top'],
    ['top-start', 180, 110, 'top'],
    ['top-end', 120, 110, 'top'],
    ['bottom', 150, 160, 'bottom'],
    ['bottom-start', 180, 160, 'bottom'],
    ['right', 220, 135, 'right'],
    ['right-start', 220, 140, 'right'],
    ['right-end', 220, 130, 'right'],
    ['left', 80, 135, 'left'],
    ['left-end', 80, 130, 'left'],
  ])('%s of a trigger with room all round', (placement, x, y, side) => {
    expect(placeBeside(placement, middle, bubble, viewport)).toEqual({ x, y, side });
  });

  it.each<[string, Placement, { x: number; y: number; width: number; height: number }, object]>([
    [
      'no room above flips below',
      'top',
      { x: 180, y: 10, width: 40, height: 20 },
      { y: 30, side: 'bottom' },
    ],
    [
      'no room on the right flips left',
      'right',
      { x: 330, y: 140, width: 40, height: 20 },
      { x: 230, side: 'left' },
    ],
    [
      'start edge shifted into the window',
      'bottom',
      { x: 0, y: 100, width: 20, height: 20 },
      { x: 4 },
    ],
    [
      'end edge shifted into the window',
      'top-start',
      { x: 380, y: 100, width: 20, height: 20 },
      { x: 296 },
    ],
    [
      'no room either side keeps the asked side',
      'top',
      { x: 180, y: 10, width: 40, height: 280 },
      { side: 'top' },
    ],
  ])('%s', (_name, placement, anchor, expected) => {
    expect(placeBeside(placement, anchor, bubble, viewport)).toMatchObject(expected);
  });
});
