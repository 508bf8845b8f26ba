import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SETTINGS } from '../../common/settings';
import { installFakeProgram } from '../../common/testServices';
import { OFFLINE_MESSAGE } from '../../common/tryDownload';
import {
  FAILED_MESSAGE,
  PACKAGE_GROUPS,
  runDownload,
  WRITING_MESSAGE,
  type DownloadServices,
} from './download';

/** A tool library whose archives fail as told; records what was asked and shown. */
function library({
  online = true,
  failing = new Set<string>(),
  offlineAfter = new Set<string>(),
} = {}) {
  const installs: string[] = [];
  const shown: string[] = [];
  const errors: string[] = [];
  let step = 0;
  let settingsWritten = 0;
  const services: DownloadServices = {
    isOnline: () => Promise.resolve(online),
    // One try each; a failure for want of a connection gives the offline text, as the
    // retry does after its last try.
    async tryDownload(install) {
      try {
        await install();
        return undefined;
      } catch (failure) {
        if ((failure as Error).message === 'offline') return OFFLINE_MESSAGE;
        throw failure;
      }
    },
    async install(archive) {
      installs.push(archive);
      if (offlineAfter.has(archive)) throw new Error('offline');
      if (failing.has(archive)) throw new Error(`${archive} failed`);
    },
    async writeDefaultSettings() {
      settingsWritten += 1;
    },
  };
  const view = {
    setStep: (next: number) => {
      step = next;
    },
    setMessage: (message: string) => shown.push(message),
    setError: (error: string) => errors.push(error),
  };
  return {
    run: (from: number) => runDownload(from, services, view),
    installs,
    shown,
    errors,
    step: () => step,
    settingsWritten: () => settingsWritten,
    failing,
  };
}

const ALL = [
  'webp',
  'magick',
  'pngquant',
  'jpegoptim',
  'yt-dlp_macos',
  'ffmpeg',
  'woff2',
  'fontforge',
  'scripts',
];

describe('the download step', () => {
  it('installs every group in order, then writes the default settings', async () => {
    const lib = library();
    expect(await lib.run(1)).toBe(true);
    expect(lib.installs).toEqual(ALL);
    expect(lib.shown).toEqual([...PACKAGE_GROUPS.map((g) => g.message), WRITING_MESSAGE]);
    expect([lib.errors, lib.settingsWritten()]).toEqual([[], 1]);
  });

  it('fetches nothing while offline', async () => {
    const lib = library({ online: false });
    expect(await lib.run(1)).toBe(false);
    expect([lib.installs, lib.errors]).toEqual([[], [OFFLINE_MESSAGE]]);
  });

  it('stops at a failing group and starts there again, however often', async () => {
    const lib = library({ failing: new Set(['pngquant']) });
    expect(await lib.run(1)).toBe(false);
    expect(lib.errors).toEqual([FAILED_MESSAGE]);
    expect(lib.shown.at(-1)).toBe('');
    expect(lib.step()).toBe(2);
    for (let again = 0; again < 2; again++) {
      lib.installs.length = 0;
      expect(await lib.run(lib.step())).toBe(false);
      expect(lib.installs).toEqual(['pngquant']);
    }
    lib.failing.clear();
    lib.installs.length = 0;
    lib.shown.length = 0;
    expect(await lib.run(lib.step())).toBe(true);
    expect(lib.installs).toEqual(ALL.slice(2));
    expect(lib.shown[0]).toBe('Installing PNG Optimizer...');
  });

  it('never tries FontForge when woff2 could not be installed', async () => {
    const lib = library({ failing: new Set(['woff2']) });
    await lib.run(1);
    expect(lib.installs.at(-1)).toBe('woff2');
    expect(lib.step()).toBe(6);
  });

  it('shows the offline text when an archive failed for want of a connection', async () => {
    const lib = library({ offlineAfter: new Set(['ffmpeg']) });
    expect(await lib.run(1)).toBe(false);
    expect([lib.errors, lib.step(), lib.settingsWritten()]).toEqual([[OFFLINE_MESSAGE], 5, 0]);
  });
});

describe('writeDefaultSettings', () => {
  beforeEach(() => vi.resetModules());

  it.each([
    [
      'a listed name inside a longer one, in capitals',
      'Dr. GRACE Hopper',
      '/home/u/Desktop/vantorel-temp',
    ],
    ['any other name', 'Ada', ''],
  ])('gives %s its temporary folder', async (_name, name, tempFolder) => {
    vi.stubGlobal('__FW_PAGE_SETTINGS__', { SPECIAL_USER_NAMES: ['grace', ''] });
    const program = installFakeProgram({ name });
    await (await import('../../common/store')).store.loadStore();
    const { writeDefaultSettings } = await import('./download');
    await writeDefaultSettings(async () => '/home/u/Desktop/');
    expect(program.data.get('settings')).toEqual({ ...DEFAULT_SETTINGS, tempFolder });
  });
});
