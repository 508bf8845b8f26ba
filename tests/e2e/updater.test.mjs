// The updater against a loopback content server: the manifest decides whether an update is
// offered, a package is staged only when its signature is the release key's and names a newer
// version, and the next launch applies a staged package after verifying it once more. The
// program runs from its own installed copy, which an applied update replaces.

import assert from 'node:assert/strict';
import {
  existsSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { installTree } from './lib/install_tree.mjs';
import { launchAgain } from './lib/launch.mjs';
import { killTree, processTree } from './lib/processes.mjs';
import { IDENTIFIER, Profile, Running } from './lib/program.mjs';
import {
  nextVersion,
  ReleaseServer,
  SigningKey,
  writeProgramPackage,
} from './lib/release_server.mjs';
import { waitFor } from './lib/wait.mjs';
import { RecordingServer } from './lib/fake_server.mjs';
import { saveScreen } from './lib/screens.mjs';

/** Every process running `program`, with the processes below them. */
function runningFrom(program) {
  const pids = readdirSync('/proc').filter((entry) => /^\d+$/.test(entry));
  return pids
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === program;
      } catch {
        return false;
      }
    })
    .flatMap((pid) => processTree(Number(pid)));
}

describe('updater', () => {
  const profile = new Profile('updater');
  const updates = join(profile.data, IDENTIFIER, 'updates');
  let server;
  let app;
  let key;
  let otherKey;
  let program;
  let installed;
  let current;
  let next;
  let packageFile;

  const start = async () => {
    app = await Running.start(profile, { program });
  };
  const restart = async () => {
    await app.stop();
    await start();
  };

  before(async () => {
    server = await ReleaseServer.start();
    key = new SigningKey(profile.root, 'release');
    otherKey = new SigningKey(profile.root, 'other');
    program = installTree(profile);
    installed = dirname(program);
    profile.writeInstallation({
      endpoints: { content_server: server.origin },
      updater: { pubkey: key.publicBase64() },
    });
    await start();
    current = (await app.invoke('tray', 'plugin:app|version')).ok;
    next = nextVersion(current);
    packageFile = writeProgramPackage(join(profile.root, `Vantorel-${next}.tar.gz`), installed);
    server.route(`/pkg/Vantorel-${next}.tar.gz`, readFileSync(packageFile));
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    profile.remove();
  });

  const manifest = (version, platforms) =>
    server.route('/releases/latest.json', { version, platforms });
  const entry = (signature) => ({
    url: `${server.origin}/pkg/Vantorel-${next}.tar.gz`,
    signature,
  });
  const offerSigned = (signature) => manifest(next, { 'linux-x86_64': entry(signature) });
  const staged = () =>
    existsSync(updates)
      ? readdirSync(updates).filter((n) => !['.partial', '.lock', 'failed.json'].includes(n))
      : [];
  const check = () => app.invoke('tray', 'plugin:updater|check', {});
  const downloadAndInstall = async () => {
    const offer = await check();
    assert.ok(offer.ok, JSON.stringify(offer));
    return app.invoke('tray', 'plugin:updater|download_and_install', { rid: offer.ok.rid });
  };
  // The program folder and whatever an update puts beside it.
  const beside = () =>
    readdirSync(dirname(installed))
      .filter((name) => name.includes('install'))
      .sort();

  test('the manifest decides: equal version none, a "v" version offered, a missing target named', async () => {
    const cases = [
      { version: current, platforms: { 'linux-x86_64': entry('x') }, want: { ok: null } },
      { version: '0.0.1', platforms: { 'linux-x86_64': entry('x') }, want: { ok: null } },
      {
        version: next,
        platforms: { 'darwin-x86_64': entry('x') },
        want: {
          err: 'the platform `linux-x86_64` was not found in the `platforms` of the updater response',
          type: 'string',
        },
      },
    ];
    for (const { version, platforms, want } of cases) {
      manifest(version, platforms);
      assert.deepEqual(await check(), want, version);
    }
    manifest(`v${next}`, { 'linux-x86_64': entry('x') });
    const offer = await check();
    assert.equal(offer.ok?.version, next, JSON.stringify(offer));
    assert.equal(offer.ok?.currentVersion, current);
    assert.ok(server.requests.every((r) => r.accept === 'application/json'));
    assert.deepEqual(await app.invoke('tray', 'plugin:updater|enabled'), { ok: true });
  });

  test('a package signed with another key, or naming an older version, is refused', async () => {
    const cases = [
      {
        signature: otherKey.sign(packageFile, next),
        err: 'the update package failed verification: the signature was made with another key',
      },
      {
        // The manifest offers the next version, the signed package is an old one.
        signature: key.sign(packageFile, '0.0.1'),
        err: `the update package is version 0.0.1, which is not newer than the running version ${current}`,
      },
    ];
    for (const { signature, err } of cases) {
      offerSigned(signature);
      const offer = await check();
      const refused = await app.invoke('tray', 'plugin:updater|download_and_install', {
        rid: offer.ok.rid,
      });
      assert.deepEqual(refused, { err, type: 'string' });
      // A refused download leaves nothing an install could take.
      assert.deepEqual(await app.invoke('tray', 'plugin:updater|install', { rid: offer.ok.rid }), {
        err: 'the update has not been downloaded',
        type: 'string',
      });
      assert.deepEqual(staged(), []);
      assert.deepEqual(readdirSync(join(updates, '.partial')), []);
    }
  });

  test('one installation at a time: a second one, from any window, is refused while the first runs', async () => {
    offerSigned(key.sign(packageFile, next));
    const path = `/pkg/Vantorel-${next}.tar.gz`;
    const asked = server.count(path);
    try {
      // The package comes slowly, so the first installation still runs when the second asks.
      server.route(path, readFileSync(packageFile), { delay: 2000 });
      // A second window with the updater's rights: the settings window, hidden.
      const opened = await app.invoke('tray', 'plugin:webview|create_webview_window', {
        options: {
          label: 'settings',
          url: 'settings.html',
          visible: false,
          width: 700,
          height: 500,
        },
      });
      assert.ok('ok' in opened, JSON.stringify(opened));
      await app.waitUntilReady('settings');
      const [first, second] = [await check(), await check()];
      await app.execute(
        'tray',
        `window.__first = window.__FW__
           .invoke('plugin:updater|download_and_install', { rid: arguments[0] })
           .then(() => 'installed', (e) => String(e));`,
        [first.ok.rid],
      );
      await waitFor(() => server.count(path) > asked, { what: 'the first download to begin' });
      // The other window's offer of the same release, and a second one of the same window.
      for (const label of ['settings', 'tray']) {
        const offer =
          label === 'tray' ? second : await app.invoke(label, 'plugin:updater|check', {});
        assert.ok(offer.ok, JSON.stringify(offer));
        const answer = await app.invoke(label, 'plugin:updater|download_and_install', {
          rid: offer.ok.rid,
        });
        assert.deepEqual(answer, { err: 'already installing', type: 'string' }, label);
      }
      assert.equal(
        await app.executeAsync('tray', 'window.__first.then(arguments[0])'),
        'installed',
      );
      assert.deepEqual(staged().sort(), [next, 'pending.json']);
      // Once it has ended, the next installation may run: it finds the package staged already.
      assert.deepEqual(
        await app.invoke('tray', 'plugin:updater|download_and_install', { rid: second.ok.rid }),
        { ok: null },
      );
    } finally {
      server.route(path, readFileSync(packageFile));
      // The next test downloads and stages on its own.
      await app.executeAsync('tray', 'Promise.resolve(window.__first).then(arguments[0])');
      rmSync(join(updates, next), { recursive: true, force: true });
      rmSync(join(updates, 'pending.json'), { force: true });
    }
  });

  test('a package signed with the release key is downloaded with progress, then staged', async () => {
    offerSigned(key.sign(packageFile, next));
    const offer = await check();
    await app.execute(
      'tray',
      `window.__progress = [];
       window.__FW__.listen('updater://e2e', (e) => window.__progress.push(e));`,
    );
    const downloaded = await app.invoke('tray', 'plugin:updater|download', {
      rid: offer.ok.rid,
      onEvent: 'updater://e2e',
    });
    assert.deepEqual(downloaded, { ok: null });
    assert.deepEqual(staged(), [], 'downloaded is not yet installed');
    const progress = await waitFor(
      async () => {
        const seen = await app.execute('tray', 'return window.__progress');
        return seen.at(-1)?.event === 'Finished' ? seen : undefined;
      },
      { what: 'the Finished event' },
    );
    const size = readFileSync(packageFile).length;
    assert.deepEqual(progress[0], { event: 'Started', data: { contentLength: size } });
    const received = progress
      .filter((e) => e.event === 'Progress')
      .reduce((sum, e) => sum + e.data.chunkLength, 0);
    assert.equal(received, size);

    assert.deepEqual(await app.invoke('tray', 'plugin:updater|install', { rid: offer.ok.rid }), {
      ok: null,
    });
    assert.deepEqual(staged().sort(), [next, 'pending.json']);
    const record = JSON.parse(readFileSync(join(updates, 'pending.json'), 'utf8'));
    assert.equal(record.version, next);
    assert.deepEqual(readFileSync(join(updates, next, record.file)), readFileSync(packageFile));
  });

  test('no page can write into the staging folder', async () => {
    const record = join(updates, 'pending.json');
    const before = readFileSync(record, 'utf8');
    const elsewhere = join(profile.home, 'elsewhere.txt');
    writeFileSync(elsewhere, 'x');
    const attempts = [
      ['plugin:fs|write_text_file', { path: record, data: '{}' }],
      ['plugin:fs|write_file', { path: join(updates, next, 'x'), data: { base64: 'eA==' } }],
      ['plugin:fs|mkdir', { path: join(updates, '9.9.9'), options: { recursive: true } }],
      ['plugin:fs|remove', { path: updates, options: { recursive: true } }],
      ['plugin:fs|rename', { oldPath: elsewhere, newPath: record }],
      ['plugin:fs|copy_file', { fromPath: elsewhere, toPath: record }],
      ['plugin:fs|open', { path: record, options: { write: true } }],
    ];
    for (const [command, args] of attempts) {
      const answer = await app.invoke('tray', command, args);
      assert.equal(answer.type, 'string', `${command} was not refused`);
      assert.match(answer.err, /^forbidden path: /, command);
    }
    assert.equal(readFileSync(record, 'utf8'), before);
  });

  test('a staged package altered after staging is refused at the next launch', async () => {
    const record = JSON.parse(readFileSync(join(updates, 'pending.json'), 'utf8'));
    const file = join(updates, next, record.file);
    const bytes = readFileSync(file);
    bytes[bytes.length >> 1] ^= 0x01;
    writeFileSync(file, bytes);

    await restart();
    assert.deepEqual(await app.invoke('tray', 'plugin:app|version'), { ok: current });
    assert.match(
      profile.readLog(),
      /\[ERROR\] the staged update was refused: the update package failed verification: the signature does not match the file/,
    );
    assert.deepEqual(staged(), [], 'the altered package is forgotten');
    assert.deepEqual(beside(), ['install'], 'the program folder is untouched');
  });

  test('a new program that ends before it has started is undone and the previous one starts again', async () => {
    // A release whose program cannot run, one version beyond the good one.
    const broken = nextVersion(next);
    const file = writeProgramPackage(join(profile.root, `Vantorel-${broken}.tar.gz`), installed, {
      program: '#!/bin/sh\nexit 3\n',
    });
    server.route(`/pkg/Vantorel-${broken}.tar.gz`, readFileSync(file));
    manifest(broken, {
      'linux-x86_64': {
        url: `${server.origin}/pkg/Vantorel-${broken}.tar.gz`,
        signature: key.sign(file, broken),
      },
    });
    assert.deepEqual(await downloadAndInstall(), { ok: null });
    await app.stop();
    app = undefined;

    const programBytes = readFileSync(program);
    const launched = await launchAgain(profile, [], { program });
    assert.equal(launched.code, 3, 'the broken program ran in place of the old one');
    // Its guard puts the previous folder back and starts the previous program again.
    await waitFor(() => profile.readLog().includes(`the update to ${broken} did not start`), {
      what: 'the previous program to start again and log the failed update',
    });
    assert.match(
      profile.readLog(),
      new RegExp(
        `\\[ERROR\\] the update to ${broken} did not start; version ${current} runs again`,
      ),
    );
    assert.deepEqual(readFileSync(program), programBytes);
    assert.deepEqual(beside(), ['install']);
    await killTree(runningFrom(program));
    await start();
    assert.deepEqual(await app.invoke('tray', 'plugin:app|version'), { ok: current });
    // The failed version is not offered again.
    assert.deepEqual(await check(), { ok: null });
  });

  test('a good package is applied at the next launch and the program reports the new version', async () => {
    offerSigned(key.sign(packageFile, next));
    assert.deepEqual(await downloadAndInstall(), { ok: null });
    assert.deepEqual(staged().sort(), [next, 'pending.json']);

    await restart();
    assert.deepEqual(await app.invoke('tray', 'plugin:app|version'), { ok: next });
    // The new program has the program's own commands, not only the framework's.
    assert.deepEqual(await app.invoke('tray', 'get_system_architecture'), { ok: 'x86_64' });
    assert.match(profile.readLog(), new RegExp(`updated from version ${current} to ${next}`));
    // The replaced folder goes once the new program has started; nothing stays staged.
    await waitFor(() => beside().join() === 'install' && staged().length === 0, {
      what: 'the replaced program folder and the update record to go',
    });
    // The same update is not offered again.
    assert.deepEqual(await check(), { ok: null });
  });
});

describe('updater without an update server', () => {
  const profile = new Profile('updater-off');
  const ANALYTICS = '/analytics/v2/';
  let server;
  let app;

  before(async () => {
    server = await RecordingServer.start();
    profile.writeInstallation({
      endpoints: { analytics: `${server.origin}${ANALYTICS}` },
      analytics: { app_id: '6F1C2D3E-4B5A-4C6D-8E7F-9A0B1C2D3E4F' },
    });
    // A stored name opens the tool window, whose update prompt and checker start with it.
    profile.writeData({ name: 'Tester', settings: { enableHotkey: false } });
    app = await Running.start(profile);
    await app.waitUntilReady('app');
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    profile.remove();
  });

  test('is off: nothing checked, no error record, no failure signal', async () => {
    assert.deepEqual(await app.invoke('app', 'plugin:updater|enabled'), { ok: false });
    // The start's own signal shows that signals go out at all.
    await waitFor(() => server.received(ANALYTICS).length > 0, { what: 'the start signal' });
    await waitFor(() => app.execute('app', 'return Boolean(window.__vantorelEngine)'), {
      what: 'the test harness of the tool window',
    });
    // The page's service, asked directly, answers "no update" and starts no checker.
    const answers = await app.executeAsync(
      'app',
      `const done = arguments[0];
       const { updater } = window.__vantorelEngine.updates;
       Promise.all([updater.startUpdateChecker(), updater.checkForUpdates()])
         .then(([, found]) => done(found), (e) => done(String(e)));`,
    );
    assert.equal(answers, false);
    const log = profile.readLog();
    assert.doesNotMatch(log, /\[ERROR\]/);
    assert.doesNotMatch(log, /endpoints set|update checker/i);
    const signals = server
      .received(ANALYTICS)
      .flatMap((request) => JSON.parse(request.body).map((signal) => signal.type));
    assert.ok(!signals.some((type) => /error/i.test(type)), signals.join());
    assert.equal(
      await app.execute('app', `return document.querySelector('[data-update-prompt]')`),
      null,
    );
  });

  test('"Check for Updates" in the About pane says no update server is configured', async () => {
    await app.execute('app', `document.querySelector('[data-tab-cell="settings"]').click()`);
    await app.execute('app', `document.querySelector('[data-value="about"]').click()`);
    const label = () =>
      app.execute('app', `return document.querySelector('[data-update-button]')?.textContent`);
    await waitFor(async () => (await label()) === 'Check for Updates', { what: 'the About pane' });
    await app.execute('app', `document.querySelector('[data-update-button]').click()`);
    await waitFor(async () => (await label()) === 'No update server configured', {
      what: 'the button to say there is no update server',
    });
    await saveScreen(app, 'app', 'update-about-no-server');
    // It is no lasting state: the button checks again after a moment.
    await waitFor(async () => (await label()) === 'Check for Updates', { what: 'a new check' });
  });
});
