import { describe, expect, it } from 'vitest';
import { convertArgs, scaleFilter, speedArgs, tempoFilter, trimArgs } from './operations';
import { AUDIO_LINES, CONVERT_LINES, OPTIMIZE_LINES, percentageOf, readDuration } from './progress';
import { formatDuration, getFfmpegCodecs, getFormatCodecs, qualitySettings } from './tables';

const options = {
  suffix: { enabled: true, value: '-x' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  progress: () => undefined,
  onClose: () => undefined,
};

describe('ffmpeg arguments', () => {
  it.each([
    [0.25, 'setpts=4*PTS', 'atempo=0.5,atempo=0.5'],
    [0.5, 'setpts=2*PTS', 'atempo=0.5'],
    [0.75, 'setpts=1.3333333333333333*PTS', 'atempo=0.75'],
    [1, 'setpts=1*PTS', 'atempo=1'],
    [1.25, 'setpts=0.8*PTS', 'atempo=1.25'],
    [1.5, 'setpts=0.6666666666666666*PTS', 'atempo=1.5'],
    [1.75, 'setpts=0.5714285714285714*PTS', 'atempo=1.75'],
    [2, 'setpts=0.5*PTS', 'atempo=2'],
    [3, 'setpts=0.3333333333333333*PTS', 'atempo=3'],
    [4, 'setpts=0.25*PTS', 'atempo=4'],
  ])('speed %s: %s and %s', (speed, video, audio) => {
    expect(speedArgs('/in.mp4', '/t.mp4', speed)).toEqual([
      '-i',
      '/in.mp4',
      '-filter:v',
      video,
      '-filter:a',
      audio,
      '/t.mp4',
    ]);
    expect(tempoFilter(speed)).toBe(audio);
  });

  it('scales to the height digits with an even width, and not at all for "same"', () => {
    expect(scaleFilter('1080p')).toEqual(['-vf', 'scale=-2:1080']);
    expect(scaleFilter('same')).toEqual([]);
    expect(
      convertArgs('/a.mov', '/t.mp4', {
        ...options,
        format: 'mp4',
        codec: 'h264',
        resolution: '720p',
      }),
    ).toEqual(['-i', '/a.mov', '-vf', 'scale=-2:720', '-c:v', 'libx264', '/t.mp4']);
    expect(
      convertArgs('/a.mov', '/t.mov', {
        ...options,
        format: 'mov',
        codec: 'prores',
        resolution: 'same',
      }),
    ).toEqual(['-i', '/a.mov', '-c:v', 'prores_ks', '-profile:v', '3', '/t.mov']);
    expect(convertArgs('/a.mov', '/t.mp3', { ...options, format: 'MP3' })).toEqual([
      '-i',
      '/a.mov',
      '-q:a',
      '0',
      '-map',
      'a',
      '/t.mp3',
    ]);
  });

  it('trims from the start for the range length, copying unless re-encoding', () => {
    const trim = {
      ...options,
      duration: ['00:01:00', '00:01:30'] as [string, string],
      reEncode: false,
      mute: true,
    };
    expect(trimArgs('/in.mp4', '/t.mp4', trim, 30)).toEqual([
      '-ss',
      '00:01:00',
      '-i',
      '/in.mp4',
      '-t',
      '00:00:30',
      '-avoid_negative_ts',
      'make_zero',
      '-map',
      '0',
      '-c',
      'copy',
      '-an',
      '/t.mp4',
    ]);
  });

  it('knows the tables', () => {
    expect(getFormatCodecs('mov').map((item) => item.label)).toEqual(['H264', 'H265', 'ProRes']);
    expect(getFormatCodecs('avi').map((item) => item.value)).toEqual(['mpeg4']);
    expect(getFfmpegCodecs('mpeg2')).toBe('mpeg2video');
    expect(getFfmpegCodecs('toString')).toBeUndefined();
    expect(qualitySettings('odd')).toEqual({ crf: '26', preset: 'fast' });
    expect(formatDuration(3725.9)).toBe('01:02:05');
  });
});

describe('progress lines', () => {
  const line =
    'frame=  240 fps= 60 q=28.0 size=    1024KiB time=00:00:08.00 bitrate=1048.6kbits/s\r';
  it.each([
    ['the example line', line, CONVERT_LINES, 16, 50, 1048576],
    [
      'ffmpeg 5.1 units',
      'size=      38kB time=00:00:01.00 bitrate= 311.3kbits/s\r',
      CONVERT_LINES,
      4,
      25,
      38912,
    ],
    ['no time', 'frame=   12 fps=0.0 size=N/A\r', CONVERT_LINES, 16, 0, 0],
    ['no length known yet', line, CONVERT_LINES, undefined, 0, 1048576],
    ['rounded and capped', 'x time=00:00:20.00 size=1kB', OPTIMIZE_LINES, 16, 100, 1024],
    [
      'audio',
      'size=     256KiB time=00:00:16.00 bitrate=131.1kbits/s',
      AUDIO_LINES,
      32,
      50,
      262144,
    ],
  ])('%s', (_, text, rule, length, percentage, size) => {
    expect(rule.isProgressLine(text)).toBe(true);
    expect(percentageOf(text, length, rule)).toBe(percentage);
    expect(rule.sizeOf(text)).toBe(size);
  });

  it('lets audio lines without a size unit or with N/A pass unread', () => {
    expect(AUDIO_LINES.isProgressLine('size=N/A time=00:00:01.00')).toBe(false);
    expect(AUDIO_LINES.isProgressLine('size=     256MB time=00:00:01.00')).toBe(false);
    expect(CONVERT_LINES.isProgressLine('  Duration: 00:00:16.00')).toBe(false);
    expect(readDuration('  Duration: 00:01:02.50, start: 0.000000')).toBe(62.5);
  });
});
