// The first start: a fresh profile meets the onboarding window, enters a name and installs the
// tool archives from a loopback content server (the archives the build made), going through
// an offline moment and an archive that fails until "Try again" resumes at its group. The
// name and the default settings are stored, onboarding closes, the tool window opens; the next
// start opens no onboarding and the tray icon answers.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { createReadStream, existsSync, readFileSync } from 'node:fs';
import http from 'node:http';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { listenOnLoopback } from './lib/fake_server.mjs';
import { pageOf } from './lib/page_input.mjs';
import { IDENTIFIER, Profile, Running, programPath, testFixture } from './lib/program.mjs';
import { programPid } from './lib/program_process.mjs';
import { privateSession, startFixture, statusNotifierCall } from './lib/private_session.mjs';
import { saveScreen } from './lib/screens.mjs';
import { waitFor } from './lib/wait.mjs';

const run = promisify(execFile);

/** The archives of the onboarding's download step, in the order it installs them. */
const ARCHIVES = [
  'webp-x86_64',
  'magick',
  'pngquant',
  'jpegoptim',
  'yt-dlp_macos',
  'ffmpeg',
  'woff2',
  'fontforge',
  'scripts',
];

/** Serves the build's tool archives and a connectivity probe; fails what it is told to. */
class ContentServer {
  static start() {
    return listenOnLoopback(new ContentServer());
  }

  constructor() {
    this.online = true;
    this.failures = new Map(); // archive name -> failures left
    this.fetched = []; // archive names, one per request
    this.http = http.createServer((request, response) => {
      const cors = { 'access-control-allow-origin': '*' };
      if (request.url === '/probe') {
        response.writeHead(this.online ? 200 : 503, cors).end();
        return;
      }
      const name = request.url.match(/^\/libraries\/([\w.-]+)\.tar\.gz$/)?.[1];
      const file = name && join(dirname(programPath()), 'libraries', `${name}.tar.gz`);
      if (!file || !existsSync(file)) {
        response.writeHead(404, cors).end();
        return;
      }
      this.fetched.push(name);
      const left = this.failures.get(name) ?? 0;
      if (left > 0) {
        this.failures.set(name, left - 1);
        response.writeHead(503, cors).end();
        return;
      }
      response.writeHead(200, { ...cors, 'content-type': 'application/gzip' });
      createReadStream(file).pipe(response);
    });
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}

describe('first start', () => {
  // A fresh profile: no store file at all; the program's own display holds the shortcut.
  const profile = new Profile('onboarding', { shortcut: true });
  let session;
  let server;
  let app;
  const onboarding = () => pageOf(app, 'onboarding');
  const step = () => onboarding().run(`return document.querySelector('[data-step]')?.dataset.step`);
  const stored = () => JSON.parse(readFileSync(join(profile.data, IDENTIFIER, 'data.bin'), 'utf8'));
  const buttonScript = `
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent.startsWith(arguments[0]));
    if (button === undefined) return false;
    button.click();
    return true;`;
  const press = (label) =>
    waitFor(() => onboarding().run(buttonScript, [label]), { what: `the button "${label}"` });
  const shownError = () => onboarding().text('[data-download-error]');

  before(async () => {
    session = await privateSession();
    server = await ContentServer.start();
    profile.writeInstallation({
      endpoints: { content_server: server.origin, connectivity_probe: `${server.origin}/probe` },
    });
    app = await Running.start(profile, { env: session.env });
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    await session?.stop();
    profile.remove();
  });

  test('the showcase and the name step come first', async () => {
    await app.waitUntilReady('onboarding');
    assert.equal(await step(), 'ShowcaseOne');
    await saveScreen(app, 'onboarding', 'onboarding-showcase-one');
    await press('Continue');
    await waitFor(async () => (await step()) === 'ShowcaseTwo', { what: 'the second showcase' });
    await saveScreen(app, 'onboarding', 'onboarding-showcase-two');
    await press('Continue');
    await waitFor(async () => (await step()) === 'NameInput', { what: 'the name step' });
    assert.equal(
      await onboarding().run(`return document.querySelector('button[type=submit]').disabled`),
      true,
    );
    await onboarding().type('input[name=name]', 'Ada Lovelace');
    await saveScreen(app, 'onboarding', 'onboarding-name');
  });

  test('offline, the download step fetches nothing and says so', async () => {
    server.online = false;
    await press('Continue');
    await waitFor(() => shownError(), { what: 'the offline text' });
    assert.equal(
      await shownError(),
      'No internet connection. Some features may not work properly.',
    );
    assert.deepEqual(server.fetched, []);
    // The store reaches its file a moment after the page set the name.
    await waitFor(() => stored().name === 'Ada Lovelace', { what: 'the stored name' });
    await saveScreen(app, 'onboarding', 'onboarding-offline');
  });

  test('an archive that keeps failing stops its group; "Try again" resumes there', async () => {
    server.online = true;
    server.failures.set('pngquant', 3);
    await press('Try again');
    await waitFor(
      async () =>
        (await shownError()) === 'Failed to download required libraries. Please try again later.',
      { what: 'the failure text' },
    );
    assert.deepEqual(server.fetched, ['webp-x86_64', 'magick', 'pngquant', 'pngquant', 'pngquant']);
    await saveScreen(app, 'onboarding', 'onboarding-failed');

    server.fetched.length = 0;
    await press('Try again');
    await waitFor(() => onboarding().text('[data-download-message]'), { what: 'a status line' });
    await saveScreen(app, 'onboarding', 'onboarding-downloading');
    await waitFor(async () => (await step()) === 'Complete', {
      timeout: 120_000,
      what: 'the last step',
    });
    assert.deepEqual(server.fetched, ARCHIVES.slice(2));
    for (const archive of ARCHIVES) {
      assert.ok(existsSync(join(profile.data, IDENTIFIER, 'lib', archive)), archive);
    }
    assert.match(await onboarding().run('return document.body.innerText'), /All Set!/);
    await saveScreen(app, 'onboarding', 'onboarding-complete');
  });

  test('the end stores the defaults, closes onboarding and opens the tool window', async () => {
    await waitFor(() => stored().settings !== undefined, { what: 'the settings record' });
    assert.deepEqual(stored().settings, {
      default: true,
      enableHotkey: true,
      hotkey: 'Cmd+Alt+S',
      launchOnStartup: false,
      enableAutoUpdate: true,
      autoLaunchToggled: false,
      enableAutoStart: false,
      tempFolder: '',
    });
    assert.equal(stored().name, 'Ada Lovelace');
    await press('Close (');
    await app.waitUntilReady('app');
    assert.equal([...(await app.windows()).values()].includes('onboarding'), false);
  });

  test('the next start opens no onboarding, and the tray icon answers', async () => {
    await app.stop();
    app = await Running.start(profile, { env: session.env });
    await app.waitUntilReady('app');
    assert.equal([...(await app.windows()).values()].includes('onboarding'), false);

    const env = { ...process.env, ...session.env };
    const watcher = startFixture(testFixture('sni_watcher'), [], env);
    try {
      await watcher.waitForLine(/^ready$/, 'the watcher to own its name');
      const [, item] = await watcher.waitForLine(
        new RegExp(`^registered (org\\.kde\\.StatusNotifierItem-${programPid(app)}-\\d+)$`),
        'the program to register its icon',
      );
      await run('xdotool', ['mousemove', '1200', '700'], { env });
      await statusNotifierCall(env, item, 'Activate', 1200, 700);
      await waitFor(async () => (await app.invoke('tray', 'plugin:window|is_visible')).ok, {
        what: 'the click to show the tray panel',
      });
    } finally {
      await watcher.stop();
    }
  });
});
