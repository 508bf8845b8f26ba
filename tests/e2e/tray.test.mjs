// The tray icon and the tray panel: the icon is shown through the desktop's StatusNotifierWatcher
// (a stand-in of ours on a private bus) once one appears, its clicks toggle the panel only while
// a user name is stored, and the global shortcut toggles the panel whatever is stored. Each
// program here runs on an X display and a bus of its own, so no other test's program holds the
// same keys or sees the watcher.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { Profile, Running, testFixture } from './lib/program.mjs';
import { programPid } from './lib/program_process.mjs';
import { privateSession, startFixture, statusNotifierCall } from './lib/private_session.mjs';
import { waitFor } from './lib/wait.mjs';

const run = promisify(execFile);

async function storeValue(app, key, value) {
  const rid = await app.invoke('tray', 'plugin:store|load', { path: 'data.bin' });
  assert.ok('ok' in rid, JSON.stringify(rid));
  const set = await app.invoke('tray', 'plugin:store|set', { rid: rid.ok, key, value });
  assert.ok('ok' in set, JSON.stringify(set));
}

async function trayVisible(app) {
  const answer = await app.invoke('tray', 'plugin:window|is_visible');
  assert.ok('ok' in answer, JSON.stringify(answer));
  return answer.ok;
}

describe('tray icon and panel', () => {
  const profile = new Profile('tray', { shortcut: true });
  let session;
  let app;
  let watcher;
  let item;

  const env = () => ({ ...process.env, ...session.env });
  const xdotool = (...args) => run('xdotool', args, { env: env() });
  const hostCall = (method, ...args) => statusNotifierCall(env(), item, method, ...args);

  before(async () => {
    session = await privateSession();
    app = await Running.start(profile, { env: session.env });
    await app.openSplash();
  });
  after(async () => {
    await app?.stop();
    await watcher?.stop();
    await session?.stop();
    profile.remove();
  });

  test('the icon registers with a watcher that appears after the start', async () => {
    watcher = startFixture(testFixture('sni_watcher'), [], env());
    await watcher.waitForLine(/^ready$/, 'the watcher to own its name');
    const pid = programPid(app);
    [, item] = await watcher.waitForLine(
      new RegExp(`^registered (org\\.kde\\.StatusNotifierItem-${pid}-\\d+)$`),
      'the program to register its icon',
    );
    // No menu: every click reaches the program; the icon is the configured 64-pixel image.
    await watcher.waitForLine(new RegExp(`^item ${item.replace(/\./g, '\\.')} main nomenu 64x64$`));
  });

  test('the global shortcut toggles the panel also while no name is stored', async () => {
    // Start-up registered the default shortcut.
    assert.equal(await trayVisible(app), false);
    await xdotool('key', '--clearmodifiers', 'super+alt+s');
    await waitFor(() => trayVisible(app), { what: 'the shortcut to show the panel' });
    await xdotool('key', '--clearmodifiers', 'super+alt+s');
    await waitFor(async () => !(await trayVisible(app)), { what: 'the shortcut to hide it' });
  });

  test('a changed shortcut releases the old one and toggles in its place', async () => {
    assert.deepEqual(
      await app.invoke('tray', 'register_hotkey', {
        hotkey: 'Control+Shift+KeyK',
        oldHotkey: 'Cmd+Alt+KeyS',
      }),
      { ok: null },
    );
    // Key events arrive in order: had Super+Alt+S still toggled, Control+Shift+K would hide the
    // panel again.
    await xdotool('key', '--clearmodifiers', 'super+alt+s');
    await xdotool('key', '--clearmodifiers', 'ctrl+shift+k');
    await waitFor(() => trayVisible(app), { what: 'the new shortcut to show the panel' });
    await xdotool('key', '--clearmodifiers', 'ctrl+shift+k');
    await waitFor(async () => !(await trayVisible(app)), { what: 'the new shortcut to hide it' });
  });

  test('clicks on the icon do nothing while no usable name is stored', async () => {
    assert.ok(item, 'the icon is registered');
    for (const name of [undefined, null, '', 5]) {
      if (name !== undefined) await storeValue(app, 'name', name);
      await hostCall('Activate', 600, 5);
      assert.equal(await trayVisible(app), false, `name ${JSON.stringify(name)}`);
    }
  });

  test('with a name stored, a left click toggles the panel placed at the pointer', async () => {
    // Set from a page: the native handler reads the same store at the next click.
    await storeValue(app, 'name', ' ');
    // The host tells only where it was clicked, and nothing here reserves a panel's strip: the
    // click in the screen's lower half stands for an icon on a bottom panel, so the panel ends
    // just above it, pushed left to end at the screen's right edge (1280 - 250). The pointer
    // stays below the panel: without a window manager the focus would follow it.
    await xdotool('mousemove', '1200', '700');
    await hostCall('Activate', 1200, 700);
    await waitFor(() => trayVisible(app), { what: 'the click to show the panel' });
    const [x, y, height] = await app.execute(
      'tray',
      'return [window.screenX, window.screenY, window.outerHeight]',
    );
    assert.deepEqual([x, y + height], [1030, 700]);

    // Middle and right clicks leave it as it is.
    await hostCall('SecondaryActivate', 1200, 700);
    await hostCall('ContextMenu', 1200, 700);
    assert.equal(await trayVisible(app), true);

    await hostCall('Activate', 1200, 700);
    await waitFor(async () => !(await trayVisible(app)), { what: 'the next click to hide it' });
  });

  test('a window made movable by its background follows a drag that starts on it', async () => {
    for (const label of ['no-such-window', 'splash', 'splash']) {
      assert.deepEqual(await app.invoke('tray', 'make_movable_by_background', { label }), {
        ok: null,
      });
    }
    // The driver's window shows an empty page: all of it is background. The onboarding window
    // that a start without a name opens would take the press instead, so it steps aside.
    await app.waitUntilReady('onboarding');
    assert.deepEqual(await app.invoke('tray', 'plugin:window|hide', { label: 'onboarding' }), {
      ok: null,
    });
    const label = await app.driverWindow();
    assert.deepEqual(await app.invoke('tray', 'make_movable_by_background', { label }), {
      ok: null,
    });
    const position = () => app.execute(label, 'return [window.screenX, window.screenY]');
    const [left, top] = await position();
    await app.execute(
      label,
      `window.__presses = 0;
       document.addEventListener('mousedown', () => window.__presses++);`,
    );
    let x = left + 100;
    let y = top + 500;
    await xdotool('mousemove', String(x), String(y));
    await xdotool('mousedown', '1');
    try {
      await waitFor(() => app.execute(label, 'return window.__presses > 0'), {
        what: 'the page to see the press',
      });
      // The drag starts once the page's request has reached the program; from then on the
      // window follows the pointer.
      await waitFor(
        async () => {
          x += 10;
          y += 5;
          await xdotool('mousemove', String(x), String(y));
          const [nowLeft, nowTop] = await position();
          return nowLeft > left && nowTop > top;
        },
        { what: 'the window to follow the pointer' },
      );
    } finally {
      await xdotool('mouseup', '1');
    }
    const [endLeft, endTop] = await position();
    assert.ok(endLeft - left <= x - (left + 100), `moved ${endLeft - left} right`);
    assert.ok(endTop - top <= y - (top + 500), `moved ${endTop - top} down`);
  });
});

describe('a start whose shortcut another program holds', () => {
  const profile = new Profile('tray-taken-shortcut', { shortcut: true });
  let session;
  let holder;
  let app;

  before(async () => {
    session = await privateSession();
    holder = startFixture(testFixture('x_key_holder'), ['s', 'super', 'alt'], {
      ...process.env,
      ...session.env,
    });
    await holder.waitForLine(/^grabbed$/, 'the other program to hold Super+Alt+S');
  });
  after(async () => {
    await app?.stop();
    await holder?.stop();
    await session?.stop();
    profile.remove();
  });

  test('completes, logs why, and the shortcut cannot be had', async () => {
    app = await Running.start(profile, { env: session.env });
    await waitFor(() => /Failed to register hotkey: /.test(profile.readLog()), {
      what: 'the log to tell that the shortcut is taken',
    });
    const again = await app.invoke('tray', 'register_hotkey', { hotkey: 'Cmd+Alt+S' });
    assert.equal(again.type, 'string');
    assert.match(again.err, /^Failed to register hotkey: /);
    // The pages still work.
    assert.deepEqual(await app.invoke('tray', 'register_hotkey', { hotkey: 'Control+Alt+KeyK' }), {
      ok: null,
    });
  });
});
