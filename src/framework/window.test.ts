import { describe, expect, it } from 'vitest';
import { emitTo } from './event';
import { installFakeBridge } from './testing/fakeBridge';
import { createWebviewWindow, WebviewWindow } from './webview';
import { getAllWindows, getCurrentWindow, getWindow, toLogical, Window } from './window';

describe('Window', () => {
  it.each<[string, (w: Window) => Promise<unknown>, string, Record<string, unknown>]>([
    ['show', (w) => w.show(), 'show', {}],
    ['hide', (w) => w.hide(), 'hide', {}],
    ['setFocus', (w) => w.setFocus(), 'set_focus', {}],
    ['close', (w) => w.close(), 'close', {}],
    ['center', (w) => w.center(), 'center', {}],
    ['minimize', (w) => w.minimize(), 'minimize', {}],
    ['toggleMaximize', (w) => w.toggleMaximize(), 'toggle_maximize', {}],
    ['internalToggleMaximize', (w) => w.internalToggleMaximize(), 'internal_toggle_maximize', {}],
    ['startDragging', (w) => w.startDragging(), 'start_dragging', {}],
    ['setTitle', (w) => w.setTitle('Settings'), 'set_title', { value: 'Settings' }],
    ['setAlwaysOnTop', (w) => w.setAlwaysOnTop(false), 'set_always_on_top', { value: false }],
    [
      'setSize',
      (w) => w.setSize({ width: 250, height: 310 }),
      'set_size',
      { width: 250, height: 310 },
    ],
    [
      'setEffects',
      (w) => w.setEffects({ effects: ['hudWindow'], radius: 10 }),
      'set_effects',
      { effects: ['hudWindow'], radius: 10 },
    ],
    [
      'setEffects without radius',
      (w) => w.setEffects({ effects: [] }),
      'set_effects',
      { effects: [], radius: 0 },
    ],
  ])('%s addresses the window by its label', async (_name, act, cmd, args) => {
    const fw = installFakeBridge('tray');
    fw.handle(`plugin:window|${cmd}`, () => null);
    await act(new Window('splash'));
    expect(fw.calls).toEqual([{ cmd: `plugin:window|${cmd}`, args: { label: 'splash', ...args } }]);
  });

  it('reads answers back as the native side gives them', async () => {
    const fw = installFakeBridge('app');
    fw.handle('plugin:window|is_visible', () => true);
    fw.handle('plugin:window|outer_size', () => ({ width: 1830, height: 1040 }));
    fw.handle('plugin:window|scale_factor', () => 2);
    fw.handle('plugin:window|title', () => 'Example');
    const w = getCurrentWindow();

    expect(w.label).toBe('app');
    await expect(w.isVisible()).resolves.toBe(true);
    const size = await w.outerSize();
    expect(toLogical(size, await w.scaleFactor())).toEqual({ width: 915, height: 520 });
    await expect(w.title()).resolves.toBe('Example');
    expect(fw.calls.every((call) => call.args?.['label'] === 'app')).toBe(true);
  });

  it('passes a refusal through as its plain text', async () => {
    const fw = installFakeBridge('splash');
    fw.handle('plugin:window|close', () => {
      throw 'window `splash` cannot be closed';
    });
    await expect(getCurrentWindow().close()).rejects.toBe('window `splash` cannot be closed');
  });

  it('lists open windows and finds one by label', async () => {
    const fw = installFakeBridge('tray');
    fw.handle('plugin:window|get_all_windows', () => ['tray', 'splash', 'app']);

    expect((await getAllWindows()).map((w) => w.label)).toEqual(['tray', 'splash', 'app']);
    expect((await getWindow('app'))?.label).toBe('app');
    expect(await getWindow('settings')).toBeNull();
  });

  it('hears and sends events as broadcasts, whatever window object is used', async () => {
    const fw = installFakeBridge('tray');
    const heard: unknown[] = [];
    await new Window('app').listen('app-ready', (e) => heard.push(e.payload));
    fw.deliver('app-ready', null);
    await new Window('settings').emit('set-tab', 'About');

    expect(heard).toEqual([null]);
    expect(fw.emitted).toEqual([{ event: 'set-tab', payload: 'About' }]);
  });
});

describe('WebviewWindow', () => {
  it('asks for the window with the label among its options', async () => {
    const fw = installFakeBridge('tray');
    fw.handle('plugin:webview|create_webview_window', () => ({ label: 'app' }));
    const w = new WebviewWindow('app', { url: 'app.html?vantorel', width: 915, visible: false });

    expect(w.label).toBe('app');
    await expect(w.created).resolves.toBeUndefined();
    expect(fw.calls).toEqual([
      {
        cmd: 'plugin:webview|create_webview_window',
        args: { options: { url: 'app.html?vantorel', width: 915, visible: false, label: 'app' } },
      },
    ]);
  });

  it('rejects `created` with the reason, and an unobserved failure stays quiet', async () => {
    const fw = installFakeBridge('tray');
    fw.handle('plugin:webview|create_webview_window', () => {
      throw 'a window with label `app` already exists';
    });
    await expect(createWebviewWindow('app', { url: 'app.html' })).rejects.toBe(
      'a window with label `app` already exists',
    );
    // Nobody awaits this one; vitest fails the run on an unhandled rejection.
    new WebviewWindow('app', { url: 'app.html' });
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
});

describe('emitTo', () => {
  it('names the target window and the event; a missing payload is sent as null', async () => {
    const fw = installFakeBridge('tray');
    fw.handle('plugin:event|emit_to', () => null);
    await emitTo('settings', 'set-tab', 'About');
    await emitTo('app', 'activate');

    expect(fw.calls).toEqual([
      {
        cmd: 'plugin:event|emit_to',
        args: { target: 'settings', event: 'set-tab', payload: 'About' },
      },
      { cmd: 'plugin:event|emit_to', args: { target: 'app', event: 'activate', payload: null } },
    ]);
    // Nothing went out as a broadcast.
    expect(fw.emitted).toEqual([]);
  });
});
