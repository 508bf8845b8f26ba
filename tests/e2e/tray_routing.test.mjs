// What a start shows, and the road of a file-manager request: the tray page takes the link a
// later launch hands over, reads the list file from the hand-over folder and delivers the files
// to the tool of the tool window once, whether that window is new or open on another tab.

import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { handOverFolder, menuLink, writeList } from './lib/hand_over.mjs';
import { Profile } from './lib/program.mjs';
import { launchAgain, startWithArguments } from './lib/launch.mjs';
import { startBus } from './lib/private_session.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

async function labels(app) {
  return [...(await app.windows()).values()];
}

async function waitForWindow(app, label) {
  await waitFor(async () => (await labels(app)).includes(label), { what: `window ${label}` });
  await app.waitUntilReady(label);
}

async function closeWindow(app, label) {
  assert.deepEqual(await app.invoke('tray', 'plugin:window|close', { label }), { ok: null });
  await waitFor(async () => !(await labels(app)).includes(label), { what: `${label} to close` });
}

/**
 * The tab and tool the tool window shows, as its markup marks them. A tool's panel loads its
 * code the first time it is shown, so its mark appears a moment after the tab's.
 */
function shown(app) {
  return waitFor(
    () =>
      app.execute(
        'app',
        `const tool = document.querySelector('[data-tool]')?.dataset.tool;
         if (tool === undefined) return null;
         return {
           tab: document.querySelector('[data-tab][aria-current="page"]')?.dataset.tab ?? null,
           tool,
         }`,
      ),
    { what: 'a tool panel in the tool window' },
  );
}

describe('a first start without a name', () => {
  const profile = new Profile('tray-first-start');
  let bus;
  let app;

  before(async () => {
    bus = await startBus();
    app = await startWithArguments(profile, [], {
      env: { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' },
    });
  });
  after(async () => {
    await app?.stop();
    await bus?.stop();
    profile.remove();
  });

  test('opens the onboarding window, closes the splash and opens no tool window', async () => {
    await waitForWindow(app, 'onboarding');
    await waitFor(async () => !(await labels(app)).includes('splash'), { what: 'splash to close' });
    assert.match(profile.readLog(), /Starting onboarding/);
    assert.ok(!(await labels(app)).includes('app'));
  });

  test('the tray page is 250 wide and as high as its menu', async () => {
    let last;
    // The panel is hidden until the icon or the shortcut shows it: ask the window, not the page.
    const size = await waitFor(
      async () => {
        const menu = await app.execute(
          'tray',
          `const menu = document.querySelector('[data-menu]');
           return menu && Math.round(menu.getBoundingClientRect().height);`,
        );
        const outer = await app.invoke('tray', 'plugin:window|outer_size', { label: 'tray' });
        const scale = await app.invoke('tray', 'plugin:window|scale_factor', { label: 'tray' });
        last = { menu, outer, scale };
        if (!menu || !outer.ok || !scale.ok) return undefined;
        const found = {
          width: outer.ok.width / scale.ok,
          height: outer.ok.height / scale.ok,
          menu,
        };
        return found.width === 250 ? found : undefined;
      },
      { what: () => `the tray window at 250 wide (last seen ${JSON.stringify(last)})` },
    );
    assert.ok(Math.abs(size.height - size.menu) <= 1, JSON.stringify(size));
    const entries = await app.execute(
      'tray',
      `return [...document.querySelectorAll('[data-menu] button')].map((b) => b.textContent)`,
    );
    assert.deepEqual(entries, ['Open Vantorel', 'Settings', 'Quit']);
  });
});

describe('with a name, the tool window and file-manager requests', () => {
  const profile = new Profile('tray-routing');
  let bus;
  let app;
  let env;
  let folder;

  before(async () => {
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false } });
    folder = handOverFolder(profile);
    bus = await startBus();
    env = { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' };
    app = await startWithArguments(profile, [], { env });
    // Every event is a broadcast, so the tray page hears what the tab hands to its tools.
    await app.execute(
      'tray',
      `window.__delivered = [];
       for (const tool of ['image-convert', 'image-resize', 'video-convert']) {
         window.__FW__.listen(tool, (payload) => window.__delivered.push({ tool, payload }));
       }`,
    );
  });
  after(async () => {
    await app?.stop();
    await bus?.stop();
    profile.remove();
  });

  const delivered = () => app.execute('tray', 'return window.__delivered');

  test('the start opens the tool window, and a reopen opens it again once closed', async () => {
    await waitForWindow(app, 'app');
    // A reopen counts only while no window is visible: the driver's own window is one.
    const driver = await app.driverWindow();
    assert.deepEqual(await app.invoke('tray', 'plugin:window|hide', { label: driver }), {
      ok: null,
    });
    await closeWindow(app, 'app');
    const launch = await launchAgain(profile, [], { env });
    assert.equal(launch.code, 0, launch.output);
    await waitForWindow(app, 'app');
    assert.deepEqual(await shown(app), { tab: 'image', tool: 'image-convert' });
  });

  test('a request opens a new tool window on its tab and tool and delivers once', async () => {
    await closeWindow(app, 'app');
    const files = [join(profile.home, 'a b.png'), join(profile.home, 'café.jpg')];
    const list = writeList(folder, 'request-1', files);
    const launch = await launchAgain(profile, [menuLink('image-resize', list)], { env });
    assert.equal(launch.code, 0, launch.output);

    await waitForWindow(app, 'app');
    await waitFor(async () => (await delivered()).length === 1, { what: 'the delivery' });
    assert.deepEqual(await shown(app), { tab: 'image', tool: 'image-resize' });
    // Given time, nothing arrives twice.
    await sleep(1500);
    assert.deepEqual(await delivered(), [{ tool: 'image-resize', payload: { files } }]);
    // The page took its tab and tool from the address, then dropped `action` from it.
    const address = await app.execute('app', 'return location.search');
    assert.equal(address, '?media=image');
  });

  test('a request for a window open on another tab switches it and delivers once', async () => {
    await app.execute('tray', `window.__FW__.emit('activate', 'video')`);
    await waitFor(async () => (await shown(app)).tab === 'video', { what: 'the video tab' });
    const files = [join(profile.home, 'photo.png')];
    const list = writeList(folder, 'request-2', files);
    const launch = await launchAgain(profile, [menuLink('image-convert', list)], { env });
    assert.equal(launch.code, 0, launch.output);

    await waitFor(async () => (await delivered()).length === 2, { what: 'the second delivery' });
    assert.deepEqual(await shown(app), { tab: 'image', tool: 'image-convert' });
    await sleep(1500);
    assert.deepEqual((await delivered()).slice(1), [{ tool: 'image-convert', payload: { files } }]);
    assert.equal(await app.execute('app', 'return location.search'), '?media=image');
  });

  test('a list file outside the hand-over folder is refused and nothing opens', async () => {
    await closeWindow(app, 'app');
    const before = (await delivered()).length;
    const outside = join(profile.home, 'list.txt');
    writeFileSync(outside, `${join(profile.home, 'x.png')}\n`, { mode: 0o600 });
    const launch = await launchAgain(profile, [menuLink('image-convert', outside)], { env });
    assert.equal(launch.code, 0, launch.output);

    await waitFor(() => /Error handling menu deep link: /.test(profile.readLog()), {
      what: 'the refusal in the log',
    });
    await sleep(1500);
    assert.ok(!(await labels(app)).includes('app'), 'no tool window opened');
    assert.equal((await delivered()).length, before);
  });

  test('a request naming no tool leaves the tool window usable on the tab’s default tool', async () => {
    const before = (await delivered()).length;
    const request = async (name, action) => {
      const list = writeList(folder, name, [join(profile.home, `${name}.png`)]);
      const launch = await launchAgain(profile, [menuLink(action, list)], { env });
      assert.equal(launch.code, 0, launch.output);
    };
    const coverGone = () => app.execute('app', 'return !document.querySelector("[data-loading]")');

    await request('request-3', 'image-nosuchtool');
    await waitForWindow(app, 'app');
    await waitFor(async () => (await coverGone()) && (await shown(app)).tool === 'image-convert', {
      what: 'the Image tab on its default tool, without the loading cover',
    });
    await waitFor(() => /Unknown tool requested: "image-nosuchtool"/.test(profile.readLog()), {
      what: 'the unknown tool in the log',
    });

    // A known prefix with a control character after it, sent to the open window.
    await request('request-4', 'image-convert\u0000');
    await waitFor(
      () => profile.readLog().includes('Unknown tool requested: "image-convert\\u0000"'),
      { what: 'the second unknown tool in the log' },
    );
    await sleep(1000);
    assert.equal((await delivered()).length, before, 'the files reached no tool');
    assert.deepEqual(await shown(app), { tab: 'image', tool: 'image-convert' });

    // The window still takes requests.
    await request('request-5', 'image-convert');
    await waitFor(async () => (await delivered()).length === before + 1, { what: 'a delivery' });
  });
});
