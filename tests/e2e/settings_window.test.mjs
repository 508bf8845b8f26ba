// The settings window: opening on a tab and switching tabs from outside, the shortcut recorder
// with real key presses, launch at login through the desktop's autostart folder, and the
// settings record reaching the store once per burst of changes. The program runs on an X
// display and bus of its own, so its key grabs meet no other test's program.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { IDENTIFIER, Profile, Running, programPath, testFixture } from './lib/program.mjs';
import { pageOf } from './lib/page_input.mjs';
import { privateSession, startFixture } from './lib/private_session.mjs';
import { saveScreen } from './lib/screens.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const run = promisify(execFile);

describe('settings window', () => {
  const profile = new Profile('settings-window', { shortcut: true });
  profile.writeData({ name: 'Ada' });
  let session;
  let app;
  const settings = () => pageOf(app, 'settings');
  const xdotool = (...args) => run('xdotool', args, { env: { ...process.env, ...session.env } });

  const emitFromTray = (event, payload) =>
    app.executeAsync(
      'tray',
      `window.__FW__.emit(arguments[0], arguments[1]).then(() => arguments[2](true));`,
      [event, payload],
    );
  const shownTab = () =>
    settings().run(
      `return document.querySelector('[role=tab][aria-selected=true]')?.dataset.tab ?? null`,
    );
  const content = () =>
    settings().run(`return document.querySelector('[data-settings-content]').innerText.trim()`);
  const trayVisible = async () => (await app.invoke('tray', 'plugin:window|is_visible')).ok;
  const stored = () =>
    JSON.parse(readFileSync(join(profile.data, IDENTIFIER, 'data.bin'), 'utf8')).settings;

  async function openSettingsWindow(tab) {
    const made = await app.invoke('tray', 'plugin:webview|create_webview_window', {
      options: {
        label: 'settings',
        url: `settings.html?tab=${encodeURIComponent(tab)}`,
        title: 'Settings',
        width: 640,
        height: 480,
        resizable: false,
        transparent: true,
      },
    });
    assert.ok('ok' in made, JSON.stringify(made));
    await app.waitUntilReady('settings');
  }

  async function closeSettingsWindow() {
    await settings().run(`window.__FW__.invoke('plugin:window|close', { label: 'settings' })`);
    await waitFor(async () => ![...(await app.windows()).values()].includes('settings'), {
      what: 'the settings window to close',
    });
  }

  before(async () => {
    session = await privateSession();
    app = await Running.start(profile, { env: session.env });
  });
  after(async () => {
    await app?.stop();
    await session?.stop();
    profile.remove();
  });

  test('opens on the asked tab and follows set-tab and the Settings menu entry', async () => {
    // The application menu's Settings entry asks the tray for the General tab.
    await emitFromTray('settings:open', '');
    await app.waitUntilReady('settings');
    await waitFor(async () => (await shownTab()) === 'General', { what: 'the General tab' });
    await waitFor(() => settings().text('[data-shortcut]'), { what: 'the General view' });
    await saveScreen(app, 'settings', 'settings-general');
    await closeSettingsWindow();

    await openSettingsWindow('About');
    await waitFor(async () => (await shownTab()) === 'About', { what: 'the About tab' });
    await waitFor(async () => (await content()).includes('Version 0.0.319'), {
      what: 'the About view',
    });
    await saveScreen(app, 'settings', 'settings-about');
    await emitFromTray('set-tab', 'Misc');
    await waitFor(async () => (await shownTab()) === 'Misc', { what: 'set-tab to switch to Misc' });
    // An open window is brought forward on General rather than opened again.
    await emitFromTray('settings:open', '');
    await waitFor(async () => (await shownTab()) === 'General', { what: 'the switch to General' });
    await closeSettingsWindow();

    await openSettingsWindow('Nowhere');
    assert.equal(await shownTab(), null);
    assert.equal(await content(), '');
  });

  test('Misc shows the temporary folder in use when none is chosen', async () => {
    await settings().click('[data-tab=Misc]');
    const folder = await waitFor(
      () => settings().run(`return document.querySelector('[data-temp-folder]')?.value || null`),
      { what: 'the temporary folder' },
    );
    assert.equal(folder.startsWith(profile.tmp), true, folder);
    await saveScreen(app, 'settings', 'settings-misc');
  });

  async function record(keys) {
    await settings().click('[data-tab=General]');
    await waitFor(
      () => settings().run(`return document.querySelector('[data-shortcut]') !== null`),
      {
        what: 'the shortcut button',
      },
    );
    // As a click on it would: the window takes the keyboard.
    await app.invoke('settings', 'plugin:window|set_focus', { label: 'settings' });
    await settings().click('[data-shortcut]');
    await waitFor(
      () => settings().run(`return document.activeElement?.dataset.shortcutField !== undefined`),
      { what: 'the recorder field to take the focus' },
    );
    for (const chord of keys) await xdotool('key', chord);
    await saveScreen(app, 'settings', 'settings-recorder');
  }
  const shortcutShown = () => settings().text('[data-shortcut]');

  test('the recorder takes a real chord, and the new shortcut replaces the old one', async () => {
    await record(['ctrl+shift+k', 'Return']);
    await waitFor(async () => (await shortcutShown()) === '⌃ ⇧ K', { what: 'the new shortcut' });
    await waitFor(() => stored()?.hotkey === 'Control+Shift+KeyK', {
      what: 'the store to hold the new shortcut',
    });

    assert.equal(await trayVisible(), false);
    // Key events arrive in order: had Super+Alt+S still toggled, the panel would be hidden again.
    await xdotool('key', '--clearmodifiers', 'ctrl+shift+k');
    await xdotool('key', '--clearmodifiers', 'super+alt+s');
    await waitFor(() => trayVisible(), { what: 'the new shortcut to show the panel' });
    await sleep(300);
    assert.equal(await trayVisible(), true);
    await xdotool('key', '--clearmodifiers', 'ctrl+shift+k');
    await waitFor(async () => !(await trayVisible()), { what: 'the new shortcut to hide it' });
  });

  test('the Super key records as Cmd', async () => {
    await record(['super+alt+j', 'Return']);
    await waitFor(async () => (await shortcutShown()) === '⌘ ⌥ J', { what: 'the Super chord' });
    await waitFor(() => stored()?.hotkey === 'Cmd+Alt+KeyJ', { what: 'the stored Super chord' });
  });

  test('a key pressed before its modifier is refused and changes nothing', async () => {
    await record(['k+ctrl', 'Return']);
    await waitFor(
      () =>
        settings().run(
          `return document.querySelector('[data-shortcut-field]')?.ariaInvalid === 'true'`,
        ),
      { what: 'the recorder to refuse the chord' },
    );
    await settings().run(`document.activeElement.blur()`);
    assert.equal(await shortcutShown(), '⌘ ⌥ J');
    assert.equal(stored().hotkey, 'Cmd+Alt+KeyJ');
  });

  test('a chord another program holds is not taken, and the old shortcut keeps working', async () => {
    await record(['ctrl+alt+l']);
    // The keys are grabbed by another program only now: once grabbed, they would not reach
    // the recorder at all.
    const holder = startFixture(testFixture('x_key_holder'), ['l', 'control', 'alt'], {
      ...process.env,
      ...session.env,
    });
    try {
      await holder.waitForLine(/^grabbed$/, 'the other program to hold Control+Alt+L');
      await xdotool('key', 'Return');
      await waitFor(
        () => /Error registering hotkey: Failed to register hotkey: /.test(profile.readLog()),
        { what: 'the refused registration' },
      );
      // The recorder stays open with its keys until it loses the focus.
      assert.equal(
        await settings().run(`return document.querySelector('[data-shortcut-field]')?.value`),
        '⌃ + ⌥ + L',
      );
      await settings().run(`document.activeElement.blur()`);
      assert.equal(await shortcutShown(), '⌘ ⌥ J');
      await sleep(1500);
      assert.equal(stored().hotkey, 'Cmd+Alt+KeyJ');

      assert.equal(await trayVisible(), false);
      await xdotool('key', '--clearmodifiers', 'super+alt+j');
      await waitFor(() => trayVisible(), { what: 'the old shortcut to show the panel' });
      await xdotool('key', '--clearmodifiers', 'super+alt+j');
      await waitFor(async () => !(await trayVisible()), { what: 'the old shortcut to hide it' });
    } finally {
      await holder.stop();
    }
  });

  test('launch at login adds and removes the autostart entry', async () => {
    const entry = join(profile.config, 'autostart', `${IDENTIFIER}.desktop`);
    const launchSwitch = '[data-setting=launch] input';
    assert.equal(existsSync(entry), false);
    await settings().click(launchSwitch);
    await waitFor(() => existsSync(entry), { what: 'the autostart entry' });
    await waitFor(() => stored()?.launchOnStartup === true, { what: 'the store to follow' });
    assert.match(readFileSync(entry, 'utf8'), new RegExp(`^Exec=${programPath()}$`, 'm'));
    await settings().click(launchSwitch);
    await waitFor(() => !existsSync(entry), { what: 'the entry to go' });
    await waitFor(
      () => stored()?.autoLaunchToggled === true && stored().launchOnStartup === false,
      {
        what: 'the store to follow',
      },
    );
  });

  test('two changes within a second reach the store in one write', async () => {
    const file = join(profile.data, IDENTIFIER, 'data.bin');
    await sleep(1500); // earlier changes are written by now
    const versions = new Set();
    const sample = () => {
      const { mtimeMs, ino, size } = statSync(file);
      versions.add(`${mtimeMs}/${ino}/${size}`);
    };
    sample();
    const watcher = setInterval(sample, 20);
    await settings().click('[data-setting=auto-start] input');
    await sleep(400);
    await settings().click('[data-setting=launch] input');
    await sleep(2500);
    clearInterval(watcher);
    assert.equal(versions.size, 2, [...versions].join('\n'));
    assert.equal(stored().enableAutoStart, true);
    assert.equal(stored().launchOnStartup, true);
  });
});
