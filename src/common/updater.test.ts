import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, settle, type FakeProgram } from './testServices';
import { updater as platformUpdater } from '../framework';
import { CHECK_PERIOD_MS, Updater } from './updater';

const platformCheck = () => platformUpdater.check();

const OFFER = {
  rid: 3,
  currentVersion: '0.0.319',
  version: '0.0.320',
  date: null,
  body: null,
  rawJson: {},
};

const INFO = 3;

interface Setup {
  enabled?: boolean;
  online?: boolean;
  offer?: boolean;
}

/** A page with the program's updater behind the fake bridge, and a clock the test turns. */
function page({ enabled = true, online = true, offer = false }: Setup = {}) {
  const program = installFakeProgram();
  vi.stubGlobal('navigator', { onLine: online });
  const state = { offer };
  program.fw.handle('plugin:updater|enabled', () => enabled);
  program.fw.handle('plugin:updater|check', () => (state.offer ? OFFER : null));
  program.fw.handle('plugin:updater|download_and_install', ({ onEvent }) => {
    if (onEvent !== undefined) program.fw.deliver(String(onEvent), { event: 'Finished' });
    return null;
  });
  const ticks: { period: number; tick: () => void }[] = [];
  const updater = new Updater({ every: (period, tick) => void ticks.push({ period, tick }) });
  const commands = () =>
    program.fw.calls.map((c) => c.cmd).filter((cmd) => cmd.startsWith('plugin:updater|'));
  return { program, state, updater, ticks, commands };
}

const messages = (program: FakeProgram, level: number) =>
  program.logged.filter(([l]) => l === level).map(([, m]) => m);

beforeEach(() => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the hourly checker', () => {
  it('starts once however often it is asked, with an hour between ticks', async () => {
    const { program, updater, ticks } = page();
    await Promise.all([updater.startUpdateChecker(), updater.startUpdateChecker()]);
    await updater.startUpdateChecker();
    expect(ticks.map((t) => t.period)).toEqual([CHECK_PERIOD_MS]);
    expect(messages(program, INFO)).toEqual(['Starting update checker...']);
  });

  it('offline starts nothing, and a later call online starts it', async () => {
    const { program, updater, ticks } = page({ online: false });
    await updater.startUpdateChecker();
    expect(ticks).toEqual([]);
    expect(messages(program, INFO)).toEqual(['No network connection. Skipping update checker.']);

    vi.stubGlobal('navigator', { onLine: true });
    await updater.startUpdateChecker();
    expect(ticks).toHaveLength(1);
  });

  it('is off without an update server: no check, no line, no failure', async () => {
    const { program, updater, ticks, commands } = page({ enabled: false, offer: true });
    await updater.startUpdateChecker();
    await expect(updater.checkForUpdates()).resolves.toBe(false);
    expect(ticks).toEqual([]);
    expect(commands()).toEqual(['plugin:updater|enabled', 'plugin:updater|enabled']);
    expect(program.logged).toEqual([]);
  });

  it('a tick without an update stores null and logs and installs nothing', async () => {
    const { program, updater, ticks, commands } = page();
    await updater.startUpdateChecker();
    program.logged.length = 0;
    ticks[0]!.tick();
    await settle();
    expect(updater.update).toBeNull();
    expect(commands().filter((c) => /download|install/.test(c))).toEqual([]);
    expect(program.logged).toEqual([]);
  });

  it('a tick with an update installs it silently, logging each step in order', async () => {
    const { program, updater, ticks, commands } = page({ offer: true });
    const heard: unknown[] = [];
    updater.onUpdate((update) => heard.push(update?.version));
    await updater.startUpdateChecker();
    program.logged.length = 0;
    ticks[0]!.tick();
    await vi.waitFor(() => expect(program.logged).toHaveLength(4));
    expect(messages(program, INFO)).toEqual([
      'Update available',
      'Downloading update...',
      'Installing update...',
      'Update have been installed and will take effect upon the next launch.',
    ]);
    expect(heard).toEqual(['0.0.320']);
    expect(commands().slice(-1)).toEqual(['plugin:updater|download_and_install']);
  });

  it('a tick whose check fails ends quietly and the next one checks again', async () => {
    const { program, state, updater, ticks } = page();
    await updater.startUpdateChecker();
    program.logged.length = 0;
    program.fw.handle('plugin:updater|check', () => {
      throw 'Could not fetch a valid release JSON from the remote';
    });
    ticks[0]!.tick();
    await settle();
    expect(program.logged).toEqual([]);

    program.fw.handle('plugin:updater|check', () => (state.offer ? OFFER : null));
    state.offer = true;
    ticks[0]!.tick();
    await vi.waitFor(() => expect(updater.update?.version).toBe('0.0.320'));
  });
});

describe('installAvailableUpdate', () => {
  it('does nothing before a check has found an update', async () => {
    const { updater, commands } = page({ offer: true });
    await updater.installAvailableUpdate();
    expect(commands()).toEqual([]);
  });

  it('joins an installation under way instead of staging the package twice', async () => {
    const { program, updater, commands } = page({ offer: true });
    let finish: () => void = () => undefined;
    program.fw.handle(
      'plugin:updater|download_and_install',
      () => new Promise<null>((resolve) => (finish = () => resolve(null))),
    );
    await updater.checkForUpdates();
    const first = updater.installAvailableUpdate();
    const second = updater.installAvailableUpdate();
    expect(second).toBe(first);
    await settle();
    finish();
    await Promise.all([first, second]);
    expect(commands().filter((c) => c !== 'plugin:updater|enabled')).toEqual([
      'plugin:updater|check',
      'plugin:updater|download_and_install',
    ]);
  });

  it("joins the tool window prompt's installation from the About pane, and the other way", async () => {
    const { program, updater, commands } = page({ offer: true });
    let finish: () => void = () => undefined;
    program.fw.handle(
      'plugin:updater|download_and_install',
      () => new Promise<null>((resolve) => (finish = () => resolve(null))),
    );
    const offered = await platformCheck();
    const events: string[] = [];
    const prompt = updater.installUpdate(offered, (event) => events.push(event.event));
    expect(updater.isInstalling).toBe(true);
    await updater.checkForUpdates();
    const about = updater.installAvailableUpdate();
    expect(about).toBe(prompt);
    await settle();
    finish();
    await Promise.all([prompt, about]);
    expect(updater.isInstalling).toBe(false);
    expect(commands().filter((c) => /download|install/.test(c))).toEqual([
      'plugin:updater|download_and_install',
    ]);
  });

  it('rejects with the failure of the download or of a refused installation', async () => {
    for (const refusal of ['Download request failed with status: 500', 'already installing']) {
      const { program, updater } = page({ offer: true });
      program.fw.handle('plugin:updater|download_and_install', () => {
        throw refusal;
      });
      await updater.checkForUpdates();
      await expect(updater.installAvailableUpdate()).rejects.toBe(refusal);
      expect(updater.isInstalling).toBe(false);
    }
  });
});
