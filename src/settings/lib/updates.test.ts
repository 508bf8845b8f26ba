import { describe, expect, it, vi } from 'vitest';
import { installFakeProgram } from '../../common/testServices';
import {
  pressUpdateButton,
  UPDATE_LABELS,
  type UpdateButtonState,
  type UpdateService,
} from './updates';

function service(overrides: Partial<UpdateService> = {}): UpdateService & { done: string[] } {
  const done: string[] = [];
  const step = (name: string) => () => {
    done.push(name);
    return Promise.resolve();
  };
  return {
    done,
    hasUpdate: () => false,
    enabled: () => Promise.resolve(true),
    startUpdateChecker: step('start'),
    checkForUpdates: () => {
      done.push('check');
      return Promise.resolve(true);
    },
    installAvailableUpdate: step('install'),
    downloadLibraries: step('libraries'),
    relaunch: step('relaunch'),
    ...overrides,
  };
}

/** The labels a press shows, in order. */
async function labels(state: UpdateButtonState, updates: UpdateService): Promise<string[]> {
  const shown: string[] = [];
  await pressUpdateButton(
    state,
    updates,
    (s) => shown.push(UPDATE_LABELS[s]),
    async () => {},
  );
  return shown;
}

describe('the update button', () => {
  it('checks, installs, renews the tool archives and offers the relaunch', async () => {
    const updates = service();
    expect(await labels('check', updates)).toEqual([
      'Checking for updates...',
      'Installing Updates...',
      'Relaunch',
    ]);
    expect(updates.done).toEqual(['check', 'install', 'libraries']);
    expect(await labels('installed', updates)).toEqual(['Relaunching...']);
    expect(updates.done.at(-1)).toBe('relaunch');
  });

  it('says it is up to date for three seconds when nothing is published', async () => {
    const updates = service({ checkForUpdates: () => Promise.resolve(false) });
    const waits: number[] = [];
    const shown: string[] = [];
    await pressUpdateButton(
      'check',
      updates,
      (s) => shown.push(UPDATE_LABELS[s]),
      async (ms) => {
        waits.push(ms);
      },
    );
    expect(shown).toEqual(['Checking for updates...', 'Already up to date!', 'Check for Updates']);
    expect(waits).toEqual([3000]);
  });

  it('says that no update server is configured, never that it is up to date, and checks nothing', async () => {
    const updates = service({ enabled: () => Promise.resolve(false) });
    expect(await labels('check', updates)).toEqual([
      'Checking for updates...',
      'No update server configured',
      'Check for Updates',
    ]);
    expect(updates.done).toEqual([]);
  });

  it.each([
    ['check', { checkForUpdates: () => Promise.reject(new Error('offline')) }],
    ['installation', { installAvailableUpdate: () => Promise.reject(new Error('bad signature')) }],
  ])('logs a failed %s and offers a new check', async (_name, overrides) => {
    const { logged } = installFakeProgram();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const shown = await labels('install', service(overrides));
    expect(shown.at(-1)).toBe('Check for Updates');
    expect(logged.at(-1)?.[1]).toMatch(/^Error updating Vantorel: (offline|bad signature)$/);
  });

  it("says so while another window's installation runs, and renews nothing", async () => {
    installFakeProgram();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const updates = service({ installAvailableUpdate: () => Promise.reject('already installing') });
    expect(await labels('install', updates)).toEqual([
      'Checking for updates...',
      'Installing Updates...',
      'Installing in another window',
      'Check for Updates',
    ]);
    expect(updates.done).toEqual(['check']);
  });

  it('ignores presses while it works', async () => {
    const updates = service();
    for (const state of [
      'checking',
      'installing',
      'relaunching',
      'upToDate',
      'elsewhere',
    ] as const) {
      expect(await labels(state, updates)).toEqual([]);
    }
    expect(updates.done).toEqual([]);
  });
});
