import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Window } from '../framework';
import { installFakeProgram, settle, type FakeProgram } from './testServices';
import { openSettings, openWindow, showNotification } from './windows';

/** A program whose windows are `open`; creation answers with `create` (a failure text throws). */
function program(open: string[], create: () => unknown = () => null): FakeProgram {
  const fake = installFakeProgram({}, 'tray');
  fake.fw.handle('plugin:window|get_all_windows', () => open);
  fake.fw.handle('plugin:webview|create_webview_window', create);
  for (const name of ['set_effects', 'show', 'set_focus']) {
    fake.fw.handle(`plugin:window|${name}`, () => null);
  }
  return fake;
}

const windowCalls = (fake: FakeProgram) =>
  fake.fw.calls
    .filter((c) => c.cmd.startsWith('plugin:window|') && !c.cmd.endsWith('get_all_windows'))
    .map((c) => [c.cmd.slice('plugin:window|'.length), c.args]);

const toolOptions = { width: 915, minWidth: 915, height: 520 };

describe('openWindow', () => {
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  it('focuses and returns an open window without creating, resizing or calling back', async () => {
    const fake = program(['tray', 'app']);
    const callback = vi.fn();
    const window = await openWindow('app.html?vantorel', 'app', 'Vantorel', toolOptions, callback);
    fake.fw.deliver('app-ready');
    await settle();

    expect(window.label).toBe('app');
    expect(windowCalls(fake)).toEqual([['set_focus', { label: 'app' }]]);
    expect(fake.fw.calls.some((c) => c.cmd.includes('create_webview_window'))).toBe(false);
    expect(callback).not.toHaveBeenCalled();
  });

  it('creates hidden with the common options under the caller’s, then dresses, shows, focuses', async () => {
    const fake = program(['tray']);
    await openWindow('onboarding.html', 'onboarding', 'Vantorel', {
      width: 616,
      height: 596,
      titleBarStyle: 'transparent',
      decorations: false,
    });
    await settle();

    expect(fake.fw.calls.find((c) => c.cmd.endsWith('create_webview_window'))?.args).toEqual({
      options: {
        title: 'Vantorel',
        transparent: true,
        titleBarStyle: 'transparent',
        visible: false,
        hiddenTitle: true,
        url: 'onboarding.html',
        width: 616,
        height: 596,
        decorations: false,
        label: 'onboarding',
      },
    });
    expect(windowCalls(fake)).toEqual([
      ['set_effects', { label: 'onboarding', effects: ['hudWindow'], radius: 10 }],
      ['show', { label: 'onboarding' }],
      ['set_focus', { label: 'onboarding' }],
    ]);
  });

  it('shows nothing when the creation is refused, and still calls back at app-ready', async () => {
    const fake = program(['tray'], () => {
      throw 'a window labelled app exists';
    });
    const seen: Window[] = [];
    const window = await openWindow('app.html', 'app', 'Vantorel', toolOptions, (w) =>
      seen.push(w),
    );
    await settle();
    expect(windowCalls(fake)).toEqual([]);
    fake.fw.deliver('app-ready');
    expect(seen).toEqual([window]);
  });

  it('runs the callback once, at the first app-ready from any window', async () => {
    const fake = program(['tray']);
    const callback = vi.fn();
    const window = await openWindow(
      'settings.html?tab=General',
      'settings',
      'Settings',
      {
        width: 640,
        height: 480,
      },
      callback,
    );
    expect(callback).not.toHaveBeenCalled();
    fake.fw.deliver('app-ready');
    fake.fw.deliver('app-ready');
    expect(callback).toHaveBeenCalledTimes(1);
    expect(callback).toHaveBeenCalledWith(window);
  });
});

describe('openSettings', () => {
  it('switches an open settings window to the tab and brings it forward', async () => {
    const fake = program(['tray', 'settings']);
    const window = await openSettings('About');
    await settle();
    expect(window?.label).toBe('settings');
    expect(fake.fw.emitted).toEqual([{ event: 'set-tab', payload: 'About' }]);
    expect(windowCalls(fake)).toEqual([
      ['show', { label: 'settings' }],
      ['set_focus', { label: 'settings' }],
    ]);
  });

  it('opens a closed one on the tab, not resizable, without waiting for it', async () => {
    const fake = program(['tray']);
    await expect(openSettings('About')).resolves.toBeUndefined();
    await settle();
    const created = fake.fw.calls.find((c) => c.cmd.endsWith('create_webview_window'));
    expect(created?.args?.['options']).toMatchObject({
      url: 'settings.html?tab=About',
      label: 'settings',
      title: 'Settings',
      width: 640,
      height: 480,
      resizable: false,
    });
  });
});

describe('showNotification', () => {
  it('sends title and body', async () => {
    const fake = program([]);
    fake.fw.handle('plugin:notification|notify', () => null);
    showNotification('Vantorel', 'Vantorel is now running!');
    await settle();
    expect(fake.fw.calls.at(-1)).toEqual({
      cmd: 'plugin:notification|notify',
      args: { options: { title: 'Vantorel', body: 'Vantorel is now running!' } },
    });
  });

  it('logs a refused notification and carries on', async () => {
    const fake = program([]);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    fake.fw.handle('plugin:notification|notify', () => {
      throw 'malformed notification';
    });
    expect(showNotification('Vantorel', '')).toBeUndefined();
    await settle();
    expect(fake.logged).toEqual([[1, 'Error sending notification: malformed notification']]);
  });
});
