import { describe, expect, it } from 'vitest';
import {
  CONVERT_DEFAULTS,
  resizes,
  targetAfterIntake,
  imageTargets,
  usesWebpEncoder,
} from './options';

describe('Convert Image targets', () => {
  it.each([
    [['png', 'jpg'], ['png', 'jpg'], 'webp'],
    [['webp'], ['webp'], 'png'],
    [['jpeg'], ['jpeg'], 'webp'],
    [['heic', 'txt'], ['heic'], 'webp'],
    [
      ['webp', 'png', 'jpeg', 'jpg', 'ppm', 'heic', 'heif', 'ico'],
      ['webp', 'png', 'jpeg', 'jpg', 'ppm', 'heic', 'heif', 'ico'],
      'webp',
    ],
  ])('listing %j disables %j and selects %s', (seen, disabled, selected) => {
    const off = imageTargets(seen)
      .filter((choice) => choice.disabled)
      .map((choice) => choice.value);
    expect(off).toEqual(disabled);
    expect(targetAfterIntake(seen)).toBe(selected);
  });

  it.each([
    ['webp', 'jpg', true],
    ['webp', 'JPEG', true],
    ['webp', 'png', true],
    ['webp', 'heic', false],
    ['png', 'jpg', false],
  ])('to %s from %s uses the WebP encoder: %s', (target, ext, expected) => {
    expect(usesWebpEncoder(target, ext)).toBe(expected);
  });

  it('never resizes an icon', () => {
    expect(resizes({ ...CONVERT_DEFAULTS, resize: true, selectedFormat: 'ico' })).toBe(false);
    expect(resizes({ ...CONVERT_DEFAULTS, resize: true, selectedFormat: 'png' })).toBe(true);
  });
});
