import { describe, expect, it } from 'vitest';
import { flipArgs, flipPreset, NO_MIRRORS } from './flip';
import { liesOnSide, rotateArgs, rotatePreset } from '../rotate/rotate';

describe('Flip and Rotate', () => {
  it.each([
    [{ flipX: true, flipY: false }, ['--flip', 'horizontal', '/p/a b.png', '--out', '/t/x.png']],
    [{ flipX: false, flipY: true }, ['--flip', 'vertical', '/p/a b.png', '--out', '/t/x.png']],
    [
      { flipX: true, flipY: true },
      ['--flip', 'horizontal', '--flip', 'vertical', '/p/a b.png', '--out', '/t/x.png'],
    ],
  ])('mirrors %j with %j', (mirrors, args) => {
    expect(flipArgs(mirrors, '/p/a b.png', '/t/x.png')).toEqual(args);
  });

  it('sets the preset mirror instead of toggling it, and the plain id sets nothing', () => {
    const horizontal = flipPreset('image-flip-horizontal', NO_MIRRORS);
    expect(flipPreset('image-flip-horizontal', horizontal)).toEqual({ flipX: true, flipY: false });
    expect(flipPreset('image-flip-vertical', horizontal)).toEqual({ flipX: true, flipY: true });
    expect(flipPreset('image-flip', NO_MIRRORS)).toEqual(NO_MIRRORS);
  });

  it.each([
    ['image-rotate-90-cw', 0, 90],
    ['image-rotate-90-ccw', 0, -90],
    ['image-rotate-180', 90, 270],
    ['image-rotate', 90, 90],
  ])('%s after %i degrees turns to %i', (action, before, after) => {
    expect(rotatePreset(action, before)).toBe(after);
  });

  it('passes whole degrees, a full turn included, and knows when the picture lies on its side', () => {
    expect(rotateArgs(360, '/p/a.jpg', '/t/a.jpg')).toEqual([
      '-r',
      '360',
      '/p/a.jpg',
      '--out',
      '/t/a.jpg',
    ]);
    expect(rotateArgs(-90, '/p/a.jpg', '/t/a.jpg')[1]).toBe('-90');
    expect([90, -90, 270, 180, 360, 0].map(liesOnSide)).toEqual([
      true,
      true,
      true,
      false,
      false,
      false,
    ]);
  });
});
