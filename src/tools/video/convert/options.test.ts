import { describe, expect, it } from 'vitest';
import { afterIntake, codecsOf, targetChoices, VIDEO_CONVERT_DEFAULTS } from './options';

describe('Convert Video targets', () => {
  it.each([
    [[], 'mp4', 'h264'],
    [['mp4'], 'mov', 'h264'],
    [['mp4', 'mov', 'avi'], 'mkv', 'h264'],
    [['mp4', 'mov', 'avi', 'mkv'], 'webm', 'vp8'],
    [['mp4', 'mov', 'avi', 'mkv', 'webm'], 'mp3', 'h264'],
    [['mp4', 'mov', 'avi', 'mkv', 'webm', 'mp3', 'wav', 'aac'], 'mp4', 'h264'],
    [['flv'], 'mp4', 'h264'],
  ])('after files of %j: %s with %s', (seen, format, codec) => {
    expect(afterIntake(seen, VIDEO_CONVERT_DEFAULTS)).toEqual({ format, codec });
  });

  it('shows the targets in capitals, disabling the listed kinds', () => {
    expect(targetChoices(['mov'])).toEqual([
      { label: 'MP4', value: 'mp4', disabled: false },
      { label: 'MOV', value: 'mov', disabled: true },
      { label: 'AVI', value: 'avi', disabled: false },
      { label: 'MKV', value: 'mkv', disabled: false },
      { label: 'WEBM', value: 'webm', disabled: false },
      { label: 'MP3', value: 'mp3', disabled: false },
      { label: 'WAV', value: 'wav', disabled: false },
      { label: 'AAC', value: 'aac', disabled: false },
    ]);
  });

  it('offers no codec for an audio target', () => {
    expect(codecsOf('mp3')).toEqual([]);
    expect(codecsOf('mov').map((codec) => codec.value)).toEqual(['h264', 'h265', 'prores']);
  });
});
