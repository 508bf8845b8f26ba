import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram } from '../../common/testServices';
import type { updater } from '../../framework';
import {
  CHECK_LATER_KEY,
  findOffer,
  INSTALLED_MESSAGE,
  installOffer,
  type PromptServices,
  type PromptUpdate,
} from './updatePrompt';

type DownloadEvent = updater.DownloadEvent;

/** An update whose download sends `events`, or fails with `failure` after them. */
function update(events: DownloadEvent[], failure?: string): PromptUpdate & { installed: boolean } {
  return {
    available: true,
    installed: false,
    async downloadAndInstall(onEvent) {
      for (const event of events) onEvent(event);
      if (failure !== undefined) throw failure;
      this.installed = true;
    },
  };
}

function services(overrides: Partial<PromptServices> = {}) {
  const notes: string[] = [];
  const all: PromptServices = {
    enabled: async () => true,
    check: async () => update([]),
    install: (offered, onEvent) => offered.downloadAndInstall(onEvent),
    downloadLibraries: async (progress) => {
      for (const value of [14, 29, 43, 57, 71, 86, 100]) progress(value);
    },
    notify: (title, message) => void notes.push(`${title}: ${message}`),
    ...overrides,
  };
  return { all, notes };
}

const storage = new Map<string, string>();

beforeEach(() => {
  storage.clear();
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => storage.get(key) ?? null,
    setItem: (key: string, value: string) => void storage.set(key, value),
  });
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('the offer when the tool window opens', () => {
  const offered = update([]);
  const answers = {
    none: async () => null,
    fails: () => Promise.reject(new Error('Could not fetch a valid release JSON')),
    update: async () => offered,
  };
  it.each([
    ['"Later" was chosen before', 'true', true, 'update', null, 0],
    ['the updater is off', null, false, 'update', null, 0],
    ['the check finds nothing', null, true, 'none', null, 1],
    ['the check fails', null, true, 'fails', null, 1],
    ['an update is found', 'false', true, 'update', offered, 1],
  ] as const)('%s', async (_case, later, enabled, answer, want, checks) => {
    if (later !== null) storage.set(CHECK_LATER_KEY, later);
    const check = vi.fn<() => Promise<PromptUpdate | null>>(answers[answer]);
    const { all } = services({ enabled: async () => enabled, check });
    await expect(findOffer(all)).resolves.toBe(want);
    expect(check).toHaveBeenCalledTimes(checks);
  });
});

describe('installing from the prompt', () => {
  const run = async (offer: PromptUpdate, overrides: Partial<PromptServices> = {}) => {
    const program = installFakeProgram();
    const { all, notes } = services(overrides);
    const shown: number[] = [];
    const installed = await installOffer(offer, all, (value) => shown.push(value));
    return { installed, shown, notes, logged: program.logged.map(([, m]) => m) };
  };

  it('fills the first half with the download and the second with the archives', async () => {
    const offer = update([
      { event: 'Started', data: { contentLength: 200 } },
      { event: 'Progress', data: { chunkLength: 50 } },
      { event: 'Progress', data: { chunkLength: 150 } },
      { event: 'Finished' },
    ]);
    const { installed, shown, notes, logged } = await run(offer);
    expect(installed).toBe('installed');
    expect(offer.installed).toBe(true);
    expect(shown).toEqual([13, 50, 50, 57, 65, 72, 79, 86, 93, 100, 100]);
    expect(notes).toEqual([`Vantorel: ${INSTALLED_MESSAGE}`]);
    expect(logged).toEqual([
      'Downloading started.',
      'Downloading completed.',
      'Installing updates...',
    ]);
  });

  it('without a known length the bar slides until the download has ended', async () => {
    const offer = update([
      { event: 'Started', data: { contentLength: null } },
      { event: 'Progress', data: { chunkLength: 50 } },
      { event: 'Finished' },
    ]);
    const { shown } = await run(offer);
    expect(shown[0]).toBe(50);
  });

  it('a failing last archive still ends at 100 with the notification', async () => {
    const { installed, shown, notes } = await run(update([]), {
      downloadLibraries: async (progress) => {
        for (const value of [14, 29, 43, 57, 71, 86]) progress(value);
      },
    });
    expect(installed).toBe('installed');
    expect(shown.slice(-2)).toEqual([93, 100]);
    expect(notes).toHaveLength(1);
  });

  it('a failed download is logged; nothing is installed or announced', async () => {
    const offer = update([], 'Download request failed with status: 404');
    const { installed, notes, logged } = await run(offer);
    expect(installed).toBe('failed');
    expect(offer.installed).toBe(false);
    expect(notes).toEqual([]);
    expect(logged).toEqual(['Error installing updates: Download request failed with status: 404']);
  });

  it("stops at once, renewing nothing, when another window's installation runs", async () => {
    const offer = update([], 'already installing');
    const downloadLibraries = vi.fn(async () => undefined);
    const { installed, notes } = await run(offer, { downloadLibraries });
    expect(installed).toBe('elsewhere');
    expect(downloadLibraries).not.toHaveBeenCalled();
    expect(notes).toEqual([]);
  });
});
