import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, type FakeProgram } from '../../common/testServices';
import { OFFLINE_MESSAGE } from '../../common/tryDownload';

const library = vi.hoisted(() => ({
  installs: [] as string[],
  failing: new Map<string, string>(),
}));

vi.mock('./toolLibrary', () => {
  const install = async (name: string, override: boolean) => {
    library.installs.push(`${name}${override ? ' override' : ''}`);
    const failure = library.failing.get(name);
    if (failure !== undefined) throw new Error(failure);
  };
  return {
    downloadLib: install,
    downloadWebp: (override: boolean) => install('webp-x86_64', override),
  };
});

const { downloadLibraries } = await import('./renew');

const ERROR = 1;
const INFO = 3;

const messages = (program: FakeProgram, level: number) =>
  program.logged.filter(([l]) => l === level).map(([, m]) => m);

beforeEach(() => {
  library.installs.length = 0;
  library.failing.clear();
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('downloadLibraries', () => {
  const run = async () => {
    const program = installFakeProgram();
    const reported: number[] = [];
    const done = downloadLibraries((value) => reported.push(value));
    await vi.runAllTimersAsync();
    await done;
    return { program, reported };
  };

  beforeEach(() => {
    vi.useFakeTimers();
  });

  it('renews every archive with override, in order, reporting each share', async () => {
    vi.stubGlobal('navigator', { onLine: true });
    const { program, reported } = await run();
    expect(library.installs).toEqual([
      'yt-dlp_macos override',
      'ffmpeg override',
      'jpegoptim override',
      'scripts override',
      'pngquant override',
      'magick override',
      'webp-x86_64 override',
    ]);
    expect(reported).toEqual([14, 29, 43, 57, 71, 86, 100]);
    expect(messages(program, INFO)).toEqual([
      'Downloading libraries...',
      'Downloading Video Downloader...',
      'Successfully downloaded Video Downloader',
      'Downloading Video/Audio Converter...',
      'Successfully downloaded Video/Audio Converter',
      'Downloading JPEG Optimizer...',
      'Successfully downloaded JPEG Optimizer',
      'Downloading Utility Scripts...',
      'Successfully downloaded Utility Scripts',
      'Downloading PNG Optimizer...',
      'Successfully downloaded PNG Optimizer',
      'Downloading ImageMagick...',
      'Successfully downloaded ImageMagick',
      'Downloading WebP Converter...',
      'Successfully downloaded WebP Converter',
    ]);
  });

  it('an archive failing online is tried three times, logged, skipped; the rest go on', async () => {
    vi.stubGlobal('navigator', { onLine: true });
    library.failing.set(
      'jpegoptim',
      'Failed to download library jpegoptim: the server answered 404',
    );
    const { program, reported } = await run();
    expect(reported).toEqual([14, 29, 57, 71, 86, 100]);
    expect(library.installs.filter((i) => i.startsWith('jpegoptim'))).toHaveLength(3);
    expect(messages(program, ERROR).at(-1)).toBe(
      'Failed to download JPEG Optimizer: Failed to download library jpegoptim: the server answered 404',
    );
  });

  it('offline logs the offline text for every archive and reports nothing', async () => {
    vi.stubGlobal('navigator', { onLine: false });
    for (const name of ['yt-dlp_macos', 'ffmpeg', 'jpegoptim', 'scripts', 'pngquant', 'magick'])
      library.failing.set(name, 'Load failed');
    library.failing.set('webp-x86_64', 'Load failed');
    const { program, reported } = await run();
    expect(reported).toEqual([]);
    expect(messages(program, ERROR).filter((m) => m === OFFLINE_MESSAGE)).toHaveLength(7);
  });
});
