import { describe, expect, it } from 'vitest';
import { dropFormats } from './formats';

describe('dropFormats', () => {
  const earlier = ['mp4'];
  it.each([
    ['image', 'png, webp, jpeg, jpg, ppm, heic, heif, raf, rw2, nef, cr2, dng, avif'],
    ['video', 'mp4, mov, avi, mkv, webm'],
    ['audio', 'mp3, wav, m4a, aac, ogg'],
    ['pdf', 'pdf'],
    ['misc', 'mp4'],
    ['text', 'mp4'],
    ['settings', 'mp4'],
    ['constructor', 'mp4'],
  ])('on the %s tab lists %s', (tab, listed) => {
    expect(dropFormats(tab, earlier).join(', ')).toBe(listed);
  });
});
