import { describe, expect, it } from 'vitest';
import { cropArgs, cropGeometry, dragBox, wholePicture, type Box, type Edges } from './geometry';

// A 500x375 preview centred in a 520x400 area.
const edges: Edges = { left: 10, top: 12.5, right: 510, bottom: 387.5 };

describe('crop box', () => {
  it.each<[string, Box, Parameters<typeof dragBox>[1], number, number, Box]>([
    [
      'moves within the picture',
      { x: 20, y: 20, width: 100, height: 100 },
      '',
      30,
      40,
      { x: 50, y: 60, width: 100, height: 100 },
    ],
    [
      'stops at the right edge keeping its width',
      { x: 300, y: 20, width: 100, height: 100 },
      '',
      500,
      0,
      { x: 410, y: 20, width: 100, height: 100 },
    ],
    [
      'west handle past the east edge stops 10 before it',
      { x: 100, y: 20, width: 100, height: 100 },
      'w',
      400,
      0,
      { x: 190, y: 20, width: 10, height: 100 },
    ],
    [
      'north-west handle grows up and left to the edges',
      { x: 100, y: 100, width: 100, height: 100 },
      'nw',
      -500,
      -500,
      { x: 10, y: 12.5, width: 190, height: 187.5 },
    ],
    [
      'east handle stops at the picture edge',
      { x: 100, y: 20, width: 100, height: 100 },
      'e',
      900,
      0,
      { x: 100, y: 20, width: 410, height: 100 },
    ],
    [
      'south handle keeps at least 10',
      { x: 100, y: 100, width: 100, height: 100 },
      's',
      0,
      -300,
      { x: 100, y: 100, width: 100, height: 10 },
    ],
  ])('%s', (_, start, handle, dx, dy, expected) => {
    expect(dragBox(start, handle, dx, dy, edges)).toEqual(expected);
  });

  it.each([
    [
      'a box over the whole preview',
      wholePicture(edges),
      { width: 4000, height: 3000 },
      '4000x3000+0+0',
    ],
    [
      'a quarter at the bottom right',
      { x: 260, y: 200, width: 250, height: 187.5 },
      { width: 4000, height: 3000 },
      '2000x1500+2000+1500',
    ],
    ['a 1x1 picture', wholePicture(edges), { width: 1, height: 1 }, '1x1+0+0'],
  ])('%s crops %s', (_, box, natural, geometry) => {
    expect(cropGeometry(box, edges, natural)).toBe(geometry);
  });

  it('turns the picture upright before the cut and drops the old page after it', () => {
    expect(cropArgs('10x20+1+2', '/p/in.jpg', '/t/out.jpg')).toEqual([
      'convert',
      '/p/in.jpg',
      '-auto-orient',
      '-crop',
      '10x20+1+2',
      '+repage',
      '/t/out.jpg',
    ]);
  });
});
