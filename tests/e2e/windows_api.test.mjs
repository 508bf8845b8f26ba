// The window, webview, event, app, os, notification and dialog commands through the real
// bridge. The tray page calls them, as it has the widest grants; the tool window `app` is made
// at run time by the tray page, as the pages open it.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { PAGE_ORIGIN, Profile, Running } from './lib/program.mjs';
import { sleep, waitFor } from './lib/wait.mjs';
import { findWindows } from './lib/x_windows.mjs';

const run = promisify(execFile);

// Collects every delivery of `names` in a page, for later reading with `heard`.
const recordEvents = (app, label, names) =>
  app.execute(
    label,
    `window.__heard = window.__heard || [];
     for (const name of arguments[0]) {
       window.__FW__.listen(name, (payload) => window.__heard.push({ name, payload }));
     }`,
    [names],
  );
const heard = (app, label) => app.execute(label, 'return window.__heard || []');

// Starts a call in a page without waiting for it; `answerOf` reads its outcome later.
const startCall = (app, label, id, command, args) =>
  app.execute(
    label,
    `const [id, command, args] = arguments;
     window.__answers = window.__answers || {};
     window.__FW__.invoke(command, args).then(
       (ok) => { window.__answers[id] = { ok }; },
       (err) => { window.__answers[id] = { err }; });`,
    [id, command, args],
  );
const answerOf = (app, label, id) =>
  waitFor(() => app.execute(label, 'return (window.__answers || {})[arguments[0]]', [id]), {
    what: `the answer of call ${id}`,
  });

// Puts keyboard focus on the X window titled `title` (there is no window manager) and types.
async function typeInto(title, key) {
  const [id] = await findWindows({}, ['--name', `^${title}$`]);
  await run('xdotool', ['windowfocus', '--sync', id]);
  await run('xdotool', ['key', '--clearmodifiers', key]);
}

function osReleaseVersion() {
  for (const path of ['/etc/os-release', '/usr/lib/os-release']) {
    try {
      const match = /^VERSION_ID=["']?([^"'\n]*)/m.exec(readFileSync(path, 'utf8'));
      return match ? match[1] : undefined;
    } catch {
      // try the next one
    }
  }
  return undefined;
}

describe('window and system commands', () => {
  const profile = new Profile('windows-api');
  let app;
  const size = async (label) =>
    (await app.invoke('tray', 'plugin:window|outer_size', { label })).ok;

  before(async () => {
    app = await Running.start(profile, {
      env: { LANG: 'de_DE.UTF-8', LC_ALL: '', LC_MESSAGES: '' },
    });
    await recordEvents(app, 'tray', ['fw:webview-created:app', 'fw:webview-error:app']);
    // Without a stored name the tray controller opens onboarding: a bystander page.
    await app.waitUntilReady('onboarding');
    await recordEvents(app, 'onboarding', ['fw:webview-created:app', 'fw:webview-error:app']);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('the tray page opens the tool window, whose page runs under its own label', async () => {
    const created = await app.invoke('tray', 'plugin:webview|create_webview_window', {
      options: {
        label: 'app',
        url: 'app.html?vantorel',
        title: 'Vantorel',
        width: 600,
        height: 400,
        visible: false,
        transparent: true,
        titleBarStyle: 'overlay',
        hiddenTitle: true,
      },
    });
    assert.deepEqual(created, { ok: { label: 'app' } });
    await app.waitUntilReady('app');
    // The tool window's page adds its tab to the address once it has mounted.
    const [label, href] = await app.execute('app', 'return [window.__FW__.label, location.href]');
    assert.equal(label, 'app');
    assert.ok(href.startsWith(`${PAGE_ORIGIN}/app.html?vantorel`), href);
    const listed = await app.invoke('tray', 'plugin:window|get_all_windows');
    // Without a stored name the tray controller has opened onboarding; the tool window's
    // page closes the splash once it has mounted.
    assert.deepEqual(listed.ok.filter((label) => !label.startsWith('automation-')).at(-1), 'app');
    assert.ok(listed.ok.includes('tray') && listed.ok.includes('onboarding'), listed.ok.join());
    await waitFor(
      async () =>
        !(await app.invoke('tray', 'plugin:window|get_all_windows')).ok.includes('splash'),
      { what: 'the tool window to close the splash' },
    );

    // A second window under the label is refused, and only the asking page hears of it.
    const again = await app.invoke('tray', 'plugin:webview|create_webview_window', {
      options: { label: 'app', url: 'app.html' },
    });
    assert.deepEqual(again, {
      err: 'a window with label `app` already exists',
      type: 'string',
    });
    await waitFor(async () => (await heard(app, 'tray')).length === 2, {
      what: 'the creation events in the tray page',
    });
    assert.deepEqual(await heard(app, 'tray'), [
      { name: 'fw:webview-created:app', payload: null },
      { name: 'fw:webview-error:app', payload: 'a window with label `app` already exists' },
    ]);
    assert.deepEqual(await heard(app, 'onboarding'), []);
  });

  test('a window is made only for a page of the application', async () => {
    const cases = [
      [
        'https://example.test/app.html',
        'window `remote`: `https://example.test/app.html` is not a page of the application',
      ],
      [
        'javascript:alert(1)',
        'window `remote`: `javascript:alert(1)` is not a page of the application',
      ],
    ];
    for (const [url, err] of cases) {
      const refused = await app.invoke('tray', 'plugin:webview|create_webview_window', {
        options: { label: 'remote', url },
      });
      assert.deepEqual(refused, { err, type: 'string' }, url);
    }
    const listed = await app.invoke('tray', 'plugin:window|get_all_windows');
    assert.ok(!listed.ok.includes('remote'), JSON.stringify(listed));
  });

  test('set_size holds for hidden, shown and fixed-size windows', async () => {
    // Without a window manager there is no frame: the outer size is the size that was set.
    assert.deepEqual(
      await app.invoke('tray', 'plugin:window|set_size', { label: 'app', width: 640, height: 480 }),
      { ok: null },
    );
    assert.deepEqual(await size('app'), { width: 640, height: 480 });

    await app.invoke('tray', 'plugin:window|show', { label: 'app' });
    await waitFor(async () => (await size('app'))?.width === 640, { what: 'app shown at 640' });
    await app.invoke('tray', 'plugin:window|set_size', { label: 'app', width: 700, height: 500 });
    await waitFor(async () => (await size('app'))?.height === 500, { what: 'app at 700x500' });
    assert.deepEqual(await size('app'), { width: 700, height: 500 });
    assert.deepEqual(
      await app.execute('app', 'return [window.innerWidth, window.innerHeight]'),
      [700, 500],
    );

    // The splash window is not resizable, and its page still grows it for the relaunch offer.
    await app.openSplash();
    await app.invoke('tray', 'plugin:window|show', { label: 'splash' });
    await app.invoke('tray', 'plugin:window|set_size', {
      label: 'splash',
      width: 250,
      height: 310,
    });
    await waitFor(async () => (await size('splash'))?.height === 310, {
      what: 'splash at 250x310',
    });
    await app.invoke('tray', 'plugin:window|hide', { label: 'splash' });

    const refusals = [
      [{ label: 'app', width: 0, height: 10 }, 'invalid size 0x10: both sides must be positive'],
      [
        { label: 'app', width: 10.5, height: 10 },
        'invalid args `width` for command `set_size`: invalid type: floating point `10.5`, expected an integer',
      ],
      [
        { label: 'app', height: 10 },
        'invalid args `width` for command `set_size`: command set_size missing required key width',
      ],
      [{ label: 'nowhere', width: 10, height: 10 }, 'window `nowhere` not found'],
    ];
    for (const [args, err] of refusals) {
      assert.deepEqual(await app.invoke('tray', 'plugin:window|set_size', args), {
        err,
        type: 'string',
      });
    }
  });

  test('hide and show change what is_visible reports and what the page sees', async () => {
    const state = async () => ({
      native: (await app.invoke('tray', 'plugin:window|is_visible', { label: 'app' })).ok,
      page: await app.execute('app', 'return document.visibilityState'),
    });
    await app.invoke('tray', 'plugin:window|show', { label: 'app' });
    await waitFor(async () => (await state()).page === 'visible', { what: 'app visible' });
    assert.deepEqual(await state(), { native: true, page: 'visible' });

    await app.invoke('tray', 'plugin:window|hide', { label: 'app' });
    await waitFor(async () => (await state()).page === 'hidden', { what: 'app hidden' });
    assert.deepEqual(await state(), { native: false, page: 'hidden' });
    // Without a label the command acts on the calling window: the tray itself was never shown.
    assert.deepEqual(await app.invoke('tray', 'plugin:window|is_visible'), { ok: false });
  });

  test('title and set_title', async () => {
    assert.deepEqual(await app.invoke('tray', 'plugin:window|title', { label: 'app' }), {
      ok: 'Vantorel',
    });
    assert.deepEqual(
      await app.invoke('app', 'plugin:window|set_title', { value: 'Vantorel - 2' }),
      { ok: null },
    );
    assert.deepEqual(await app.invoke('tray', 'plugin:window|title', { label: 'app' }), {
      ok: 'Vantorel - 2',
    });
  });

  test('emit_to reaches the target window and no other', async () => {
    await app.openSplash();
    for (const label of ['tray', 'splash', 'app'])
      await recordEvents(app, label, ['probe', 'probe-end']);
    assert.deepEqual(
      await app.invoke('tray', 'plugin:event|emit_to', {
        target: 'app',
        event: 'probe',
        payload: { n: 1 },
      }),
      { ok: null },
    );
    // Deliveries to one page keep their order: once the broadcast after it has arrived
    // everywhere, a stray `probe` would have arrived before it.
    await app.invoke('tray', 'plugin:event|emit', { event: 'probe-end', payload: null });
    const probes = async (label) =>
      (await heard(app, label)).filter((e) => e.name.startsWith('probe'));
    for (const label of ['tray', 'splash', 'app']) {
      await waitFor(async () => (await probes(label)).some((e) => e.name === 'probe-end'), {
        what: `probe-end in ${label}`,
      });
    }
    assert.deepEqual(await probes('app'), [
      { name: 'probe', payload: { n: 1 } },
      { name: 'probe-end', payload: null },
    ]);
    assert.deepEqual(await probes('tray'), [{ name: 'probe-end', payload: null }]);
    assert.deepEqual(await probes('splash'), [{ name: 'probe-end', payload: null }]);

    // A target that is not open hears nothing and that is no failure; a missing one is.
    assert.deepEqual(
      await app.invoke('tray', 'plugin:event|emit_to', {
        target: 'settings',
        event: 'set-tab',
        payload: 'About',
      }),
      { ok: null },
    );
    assert.deepEqual(await app.invoke('tray', 'plugin:event|emit_to', { event: 'probe' }), {
      err: 'invalid args `target` for command `emit_to`: command emit_to missing required key target',
      type: 'string',
    });
  });

  test('application identity and the operating system', async () => {
    const expected = [
      ['plugin:app|name', 'Vantorel'],
      ['plugin:app|version', '0.0.319'],
      ['plugin:os|os_type', 'linux'],
      ['plugin:os|platform', 'linux'],
      ['plugin:os|family', 'unix'],
      ['plugin:os|arch', 'x86_64'],
      ['plugin:os|exe_extension', ''],
      ['plugin:os|locale', 'de-DE'],
    ];
    const release = osReleaseVersion();
    if (release) expected.push(['plugin:os|version', release]);
    for (const [command, ok] of expected) {
      assert.deepEqual(await app.invoke('tray', command), { ok }, command);
    }
    const framework = await app.invoke('tray', 'plugin:app|framework_version');
    assert.match(framework.ok, /^\d+\.\d+\.\d+$/);
  });

  test('a notification without a notification server is logged, not failed', async () => {
    assert.deepEqual(
      await app.invoke('tray', 'plugin:notification|notify', {
        options: { title: 'Vantorel', body: 'done' },
      }),
      { ok: null },
    );
    await waitFor(() => /\[WARN\] notification not shown: /.test(profile.readLog()), {
      what: 'the warning about the lost notification',
    });
    assert.deepEqual(await app.invoke('tray', 'plugin:notification|is_permission_granted'), {
      ok: true,
    });
    assert.deepEqual(await app.invoke('tray', 'plugin:notification|get_active'), {
      err: "notification command `get_active` is not supported by the desktop's notification service",
      type: 'string',
    });
  });

  test('message boxes answer when the user chooses, without holding up the program', async () => {
    await app.invoke('tray', 'plugin:window|show', { label: 'app' });
    const cases = [
      { id: 'ask-yes', command: 'ask', key: 'Return', answer: { ok: true } },
      { id: 'ask-no', command: 'ask', key: 'Escape', answer: { ok: false } },
      { id: 'confirm-ok', command: 'confirm', key: 'Return', answer: { ok: true } },
      { id: 'message', command: 'message', key: 'Return', answer: { ok: null } },
    ];
    for (const { id, command, key, answer } of cases) {
      const title = `Vantorel ${id}`;
      await startCall(app, 'app', id, `plugin:dialog|${command}`, { title, message: 'Go on?' });
      // The loop keeps answering other calls while the box is open.
      assert.deepEqual(await app.invoke('tray', 'plugin:app|name'), { ok: 'Vantorel' });
      await typeInto(title, key);
      assert.deepEqual(await answerOf(app, 'app', id), answer, id);
    }
  });

  test('the file chooser hands back the chosen path, or null when cancelled', async () => {
    const picked = join(profile.home, 'picked.png');
    writeFileSync(picked, 'not really a picture');
    const cases = [
      {
        id: 'open-file',
        command: 'open',
        args: { defaultPath: picked, filters: [{ name: 'Images', extensions: ['png'] }] },
        key: 'Return',
        answer: { ok: picked },
      },
      {
        id: 'save-file',
        command: 'save',
        args: { defaultPath: join(profile.home, 'out.zip') },
        key: 'Return',
        answer: { ok: join(profile.home, 'out.zip') },
      },
      {
        id: 'open-cancel',
        command: 'open',
        args: { defaultPath: picked },
        key: 'Escape',
        answer: { ok: null },
      },
    ];
    for (const { id, command, args, key, answer } of cases) {
      const title = `Vantorel ${id}`;
      await startCall(app, 'app', id, `plugin:dialog|${command}`, { title, ...args });
      // The chooser fills its list after it appears; typing earlier can act on an empty one.
      await sleep(500);
      await typeInto(title, key);
      assert.deepEqual(await answerOf(app, 'app', id), answer, id);
    }
  });

  test('closing the tool window frees its label for a new one', async () => {
    assert.deepEqual(await app.invoke('tray', 'plugin:window|close', { label: 'app' }), {
      ok: null,
    });
    await waitFor(
      async () => !(await app.invoke('tray', 'plugin:window|get_all_windows')).ok.includes('app'),
      { what: 'the app window to go' },
    );
    const created = await app.invoke('tray', 'plugin:webview|create_webview_window', {
      options: { label: 'app', url: 'app.html', visible: false },
    });
    assert.deepEqual(created, { ok: { label: 'app' } });
  });
});

describe('process restart', () => {
  const profile = new Profile('windows-restart');
  let app;

  before(async () => {
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop().catch(() => {});
    profile.remove();
  });

  test('restart ends the loop and starts the program again', async () => {
    const starts = () => profile.readLog().match(/\[INFO\] Starting Vantorel$/gm)?.length ?? 0;
    assert.equal(starts(), 1);
    // The page that asked is gone before any answer could reach it.
    app.invoke('tray', 'plugin:process|restart').catch(() => {});
    await waitFor(() => starts() === 2, { what: 'the second start in the log' });
    const log = profile.readLog();
    assert.ok(
      log.indexOf('restart requested by a page') < log.lastIndexOf('Starting Vantorel'),
      'the new start follows the request',
    );
  });
});
