// The pages' side of updates against a loopback content server: the tool window's prompt
// offers a newer version, "Later" keeps every later window from asking, "Install" stages the
// package and renews the tool archives, and the next launch runs the new version; the page's
// hourly checker (its hour skipped by a clock of the test) installs silently; the About panel
// labels its button "Install Updates" while an update is held.

import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { installTree } from './lib/install_tree.mjs';
import { IDENTIFIER, Profile, programPath, Running } from './lib/program.mjs';
import {
  nextVersion,
  ReleaseServer,
  SigningKey,
  writeProgramPackage,
} from './lib/release_server.mjs';
import { saveScreen } from './lib/screens.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const MANIFEST = '/releases/latest.json';
const RENEWED = [
  'yt-dlp_macos',
  'ffmpeg',
  'jpegoptim',
  'scripts',
  'pngquant',
  'magick',
  'webp-x86_64',
];
const archive = (name) => `/libraries/${name}.tar.gz`;

describe('updates from the pages', () => {
  const profile = new Profile('update-prompt');
  const updates = join(profile.data, IDENTIFIER, 'updates');
  const library = join(profile.data, IDENTIFIER, 'lib');
  let server;
  let app;
  let program;
  let current;
  let next;

  const start = async () => {
    app = await Running.start(profile, { program });
    await app.waitUntilReady('app');
    await waitFor(() => app.execute('app', 'return Boolean(window.__vantorelEngine)'), {
      what: 'the test harness of the tool window',
    });
  };
  const prompt = () =>
    app.execute(
      'app',
      `return document.querySelector('[data-update-prompt]')?.dataset.updatePrompt ?? null`,
    );
  const waitForPrompt = (state) =>
    waitFor(async () => (await prompt()) === state, { what: `the update prompt "${state}"` });
  const press = (state, label) =>
    app.execute(
      'app',
      `const panel = document.querySelector('[data-update-prompt="${state}"]');
       [...panel.querySelectorAll('button')].find((b) => b.textContent === arguments[0]).click();`,
      [label],
    );
  const reload = async () => {
    await app.execute('app', 'document.body.dataset.ready = "0"; location.reload()');
    await app.waitUntilReady('app');
  };
  const checkLater = () => app.execute('app', `return localStorage.getItem('checkLater')`);
  const pending = () => {
    const record = join(updates, 'pending.json');
    return existsSync(record) ? JSON.parse(readFileSync(record, 'utf8')).version : null;
  };
  const logSince = (offset) => profile.readLog().slice(offset);

  before(async () => {
    server = await ReleaseServer.start();
    const key = new SigningKey(profile.root, 'release');
    program = installTree(profile);
    profile.writeInstallation({
      endpoints: { content_server: server.origin },
      updater: { pubkey: key.publicBase64() },
    });
    // A stored name makes the start open the tool window.
    profile.writeData({ name: 'Tester', settings: { enableHotkey: false } });
    server.serveLibraries(join(dirname(programPath()), 'libraries'));
    current = JSON.parse(
      readFileSync(new URL('../../package.json', import.meta.url), 'utf8'),
    ).version;
    next = nextVersion(current);
    const file = writePackageFor(profile, program, next);
    server.route(`/pkg/Vantorel-${next}.tar.gz`, readFileSync(file));
    server.route(MANIFEST, {
      version: next,
      platforms: {
        'linux-x86_64': {
          url: `${server.origin}/pkg/Vantorel-${next}.tar.gz`,
          signature: key.sign(file, next),
        },
      },
    });
    await start();
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    profile.remove();
  });

  test('"Later" on the offer keeps later tool windows from asking until a restart is chosen', async () => {
    await waitForPrompt('offer');
    await saveScreen(app, 'app', 'update-prompt-offer');
    await press('offer', 'Later');
    await waitFor(async () => (await prompt()) === null, { what: 'the offer to go' });
    assert.equal(await checkLater(), 'true');

    const asked = server.count(MANIFEST);
    await reload();
    await sleep(1000);
    assert.equal(server.count(MANIFEST), asked, 'a window opened after "Later" asked');
    assert.equal(await prompt(), null);
    // A window that may ask does so at once.
    await app.execute('app', `localStorage.setItem('checkLater', 'false')`);
    await reload();
    await waitForPrompt('offer');
    assert.equal(server.count(MANIFEST), asked + 1);
  });

  test('the hourly checker installs a found update silently', async () => {
    const offset = profile.readLog().length;
    const periods = await app.executeAsync(
      'app',
      `const done = arguments[0];
       const { Updater } = window.__vantorelEngine.updates;
       const ticks = [];
       const checker = new Updater({ every: (period, tick) => ticks.push({ period, tick }) });
       window.__hourly = ticks;
       checker.startUpdateChecker().then(() => done(ticks.map((t) => t.period)));`,
    );
    assert.deepEqual(periods, [3_600_000]);
    await app.execute('app', 'window.__hourly[0].tick()');
    await waitFor(() => pending() === next, { what: 'the update to be staged' });
    await waitFor(() => logSince(offset).includes('will take effect upon the next launch'), {
      what: 'the last line of the installation',
    });
    assert.deepEqual(pageLines(logSince(offset)), [
      'Starting update checker...',
      'Update available',
      'Downloading update...',
      'Installing update...',
      'Update have been installed and will take effect upon the next launch.',
    ]);
  });

  test('the About panel offers "Install Updates" while the page holds an update', async () => {
    const found = await app.executeAsync(
      'app',
      `const done = arguments[0];
       window.__vantorelEngine.updates.updater.checkForUpdates().then(done, (e) => done(String(e)));`,
    );
    assert.equal(found, true);
    await app.execute('app', `document.querySelector('[data-tab-cell="settings"]').click()`);
    await app.execute('app', `document.querySelector('[data-value="about"]').click()`);
    const label = await waitFor(
      () =>
        app.execute(
          'app',
          `return document.querySelector('[data-update-button]')?.textContent ?? null`,
        ),
      { what: 'the About panel' },
    );
    assert.equal(label, 'Install Updates');
    await saveScreen(app, 'app', 'update-about-install');
    await app.execute('app', `document.querySelector('[data-tab-cell="image"]').click()`);
  });

  test('"Install" stages the update, renews the tool archives and offers a restart', async () => {
    // An archive installed before the update is fetched again and replaced whole.
    const installed = await app.executeAsync(
      'app',
      `const done = arguments[0];
       window.__vantorelEngine.library.downloadLib('scripts').then(() => done(true), (e) => done(String(e)));`,
    );
    assert.equal(installed, true);
    const stale = join(library, 'scripts', 'stale.sh');
    writeFileSync(stale, 'left from the earlier version');
    const before = Object.fromEntries(RENEWED.map((name) => [name, server.count(archive(name))]));
    // One slow archive keeps the progress panel up long enough to be seen.
    server.route(
      archive('magick'),
      readFileSync(join(dirname(programPath()), 'libraries', 'magick.tar.gz')),
      {
        delay: 1500,
      },
    );
    const offset = profile.readLog().length;

    await waitForPrompt('offer');
    await press('offer', 'Install');
    await waitForPrompt('installing');
    await waitFor(
      () =>
        app.execute(
          'app',
          `return Number(document.querySelector('[data-progress]')?.dataset.progress) > 50`,
        ),
      { what: 'the archives to fill the second half of the bar' },
    );
    await saveScreen(app, 'app', 'update-prompt-installing');
    await waitForPrompt('installed');
    await saveScreen(app, 'app', 'update-prompt-installed');

    for (const name of RENEWED) {
      assert.equal(server.count(archive(name)), before[name] + 1, `${name} was not fetched again`);
    }
    assert.equal(existsSync(stale), false, 'the renewed archive kept a file of the old one');
    assert.equal(pending(), next);
    const lines = pageLines(logSince(offset));
    for (const line of [
      'Downloading started.',
      'Downloading completed.',
      'Installing updates...',
      'Downloading libraries...',
      'Successfully downloaded Video Downloader',
      'Successfully downloaded WebP Converter',
    ]) {
      assert.ok(lines.includes(line), `no line "${line}"`);
    }
    assert.doesNotMatch(logSince(offset), /\[ERROR\]/);

    // "Later" on the completion panel leaves the choice of the offer alone.
    await press('installed', 'Later');
    await waitFor(async () => (await prompt()) === null, { what: 'the completion panel to go' });
    assert.equal(await checkLater(), 'false');

    await app.stop();
    app = undefined;
    await start();
    assert.deepEqual(await app.invoke('tray', 'plugin:app|version'), { ok: next });
  });
});

/** A package of the installed program folder whose program is the next version's. */
function writePackageFor(profile, program, version) {
  return writeProgramPackage(join(profile.root, `Vantorel-${version}.tar.gz`), dirname(program));
}

/** The messages of the pages' info lines, in order. */
function pageLines(log) {
  return log
    .split('\n')
    .map((line) => line.match(/^\[[^\]]+\]\[[^\]]+\]\[webview[^\]]*\]\[INFO\] (.*)$/)?.[1])
    .filter((message) => message !== undefined);
}
