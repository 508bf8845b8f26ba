import { describe, expect, it } from 'vitest';
import type { VideoFormat } from '../../../engine/video';
import { downloadButtonLabel } from './labels';
import { formatChoices, highestOf } from './formats';

const format = (mimeType: string, height: number | null): VideoFormat =>
  ({ mimeType, height }) as unknown as VideoFormat;

describe('the format choices of Download Video', () => {
  it('groups heights by container, highest first, and selects the highest', () => {
    const selection = formatChoices([
      format('video/webm; codecs="vp9"', 1440),
      format('audio/mp4; codecs="mp4a.40.2"', null),
      format('video/mp4; codecs="avc1.640028"', 1080),
      format('VIDEO/MP4; codecs="avc1.64002a"', 2160),
      format('video/mp4; codecs="avc1.4d401f"', 1080),
      format('video/webm; codecs="vp9"', 360),
    ]);
    expect(selection).toEqual({
      choices: [
        { container: 'mp4', heights: ['2160', '1080'] },
        { container: 'webm', heights: ['1440', '360'] },
      ],
      format: 'mp4',
      videoQuality: '2160',
    });
    expect(highestOf(selection?.choices ?? [], 'webm')).toBe('1440');
    expect(highestOf(selection?.choices ?? [], 'mkv')).toBe('');
  });

  it('selects nothing without video formats, and keeps the earlier choices for one without a height', () => {
    expect(formatChoices([format('audio/webm; codecs="opus"', null)])).toEqual({
      choices: [],
      format: '',
      videoQuality: '',
    });
    expect(formatChoices([format('video/mp4; codecs="avc1"', null)])).toBeUndefined();
  });
});

describe('the download button', () => {
  it.each([
    [{ processing: false, progress: 0 }, 'Download'],
    [{ processing: false, progress: 0, waitsForTitle: true }, 'Loading Info...'],
    [{ processing: true, progress: 0 }, 'Preparing...'],
    [{ processing: true, progress: 46 }, 'Downloading... 46%'],
    [{ processing: true, progress: 100 }, 'Downloading... 100%'],
    [{ processing: true, progress: 100, extracts: true }, 'Extracting MP3...'],
    [{ processing: true, progress: 99, extracts: true }, 'Downloading... 99%'],
  ])('%j reads %j', (state, label) => {
    expect(downloadButtonLabel(state)).toBe(label);
  });
});
