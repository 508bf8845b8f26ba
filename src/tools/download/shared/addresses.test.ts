import { describe, expect, it } from 'vitest';
import {
  audioPagePattern,
  hostOf,
  passes,
  playerAddress,
  videoPagePattern,
  WEB_PAGE_PATTERN,
} from './addresses';

describe('the address fields', () => {
  const video = videoPagePattern('youtube.com');
  const audio = audioPagePattern('youtube.com');
  it.each([
    ['https://www.youtube.com/watch?v=dQw4w9WgXcQ', true, true],
    ['https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42&list=PL1', true, false],
    ['https://music.youtube.com/watch?v=dQw4w9WgXcQ', false, true],
    ['https://www.youtube.com/playlist?list=PLx-y_z', false, true],
    // No scheme: not an absolute address, although the patterns make it optional.
    ['www.youtube.com/watch?v=dQw4w9WgXcQ', false, false],
    // The domain is literal: its dot matches only a dot.
    ['https://youtubexcom/watch?v=dQw4w9WgXcQ', false, false],
    ['https://www.youtube.com.evil.example/watch?v=dQw4w9WgXcQ', false, false],
    ['https://www.youtube.com/watch?v=', false, false],
    ['', false, false],
  ])('%j: Download Video %s, Download MP3 %s', (value, byVideo, byAudio) => {
    expect(passes(value, video)).toBe(byVideo);
    expect(passes(value, audio)).toBe(byAudio);
  });

  it('takes a domain with a port, as a test installation sets it', () => {
    const local = videoPagePattern('127.0.0.1:8123');
    expect(passes('http://127.0.0.1:8123/watch?v=abc', local)).toBe(true);
    expect(passes('http://127.0.0.1:8124/watch?v=abc', local)).toBe(false);
  });

  it.each([
    ['https://www.tiktok.com/@a/video/1', true],
    ['http://127.0.0.1:9/page', true],
    ['ftp://example.com/a', false],
    ['tiktok.com/@a/video/1', false],
    ['https://', false],
  ])('other sites: %j passes %s', (value, expected) => {
    expect(passes(value, WEB_PAGE_PATTERN)).toBe(expected);
  });

  it.each([
    ['https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=5', 'SHARE', '/embed/dQw4w9WgXcQ?si=SHARE'],
    ['https://www.youtube.com/watch?v=ab"><script>&v=cd', 'SHARE', '/embed/ab?si=SHARE'],
    ['https://www.youtube.com/watch?v=a/../../x?y', undefined, '/embed/a'],
    ['https://www.youtube.com/playlist?list=PL1', undefined, '/embed/'],
  ])('the preview of %j shows %j', (value, share, path) => {
    expect(playerAddress('https://www.youtube.com/embed/', value, share)).toBe(
      `https://www.youtube.com${path}`,
    );
  });

  it('names the provider by the host, "www." kept', () => {
    expect(hostOf('https://www.tiktok.com/@a/video/1')).toBe('www.tiktok.com');
    expect(hostOf('not an address')).toBe('');
  });
});
