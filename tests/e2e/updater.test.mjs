// The updater against a loopback content server: the manifest decides whether an update is
// offered, and a package is installed only when its signature is the release key's.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { IDENTIFIER, Profile, Running } from './lib/program.mjs';
import { ReleaseServer, SigningKey, writePackage } from './lib/release_server.mjs';
import { waitFor } from './lib/wait.mjs';

describe('updater', () => {
  const profile = new Profile('updater');
  const updates = join(profile.data, IDENTIFIER, 'updates');
  let server;
  let app;
  let key;
  let otherKey;
  let packageFile;

  before(async () => {
    server = await ReleaseServer.start();
    key = new SigningKey(profile.root, 'release');
    otherKey = new SigningKey(profile.root, 'other');
    packageFile = writePackage(
      join(profile.root, 'Vantorel-0.0.320.tar.gz'),
      Buffer.alloc(65536, 7),
    );
    server.route('/pkg/Vantorel-0.0.320.tar.gz', readFileSync(packageFile));
    profile.writeInstallation({
      endpoints: { content_server: server.origin },
      updater: { pubkey: key.publicBase64() },
    });
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    profile.remove();
  });

  const manifest = (version, platforms) =>
    server.route('/releases/latest.json', { version, platforms });
  const entry = (signature) => ({
    url: `${server.origin}/pkg/Vantorel-0.0.320.tar.gz`,
    signature,
  });
  const staged = () =>
    existsSync(updates) ? readdirSync(updates).filter((n) => n !== '.partial') : [];

  test('the manifest decides: equal version none, a "v" version offered, a missing target named', async () => {
    const cases = [
      { version: '0.0.319', platforms: { 'linux-x86_64': entry('x') }, want: { ok: null } },
      { version: '0.0.318', platforms: { 'linux-x86_64': entry('x') }, want: { ok: null } },
      {
        version: '0.0.320',
        platforms: { 'darwin-x86_64': entry('x') },
        want: {
          err: 'the platform `linux-x86_64` was not found in the `platforms` of the updater response',
          type: 'string',
        },
      },
    ];
    for (const { version, platforms, want } of cases) {
      manifest(version, platforms);
      assert.deepEqual(await app.invoke('tray', 'plugin:updater|check', {}), want, version);
    }
    manifest('v0.0.320', { 'linux-x86_64': entry('x') });
    const offer = await app.invoke('tray', 'plugin:updater|check', {});
    assert.equal(offer.ok?.version, '0.0.320', JSON.stringify(offer));
    assert.equal(offer.ok?.currentVersion, '0.0.319');
    assert.ok(server.requests.every((r) => r.accept === 'application/json'));
  });

  test('a package signed with another key is refused and nothing is installed', async () => {
    manifest('0.0.320', { 'linux-x86_64': entry(otherKey.sign(packageFile)) });
    const offer = await app.invoke('tray', 'plugin:updater|check', {});
    const refused = await app.invoke('tray', 'plugin:updater|download_and_install', {
      rid: offer.ok.rid,
    });
    assert.deepEqual(refused, {
      err: 'the update package failed verification: the signature was made with another key',
      type: 'string',
    });
    // A refused download leaves nothing an install could take.
    assert.deepEqual(await app.invoke('tray', 'plugin:updater|install', { rid: offer.ok.rid }), {
      err: 'the update has not been downloaded',
      type: 'string',
    });
    assert.deepEqual(staged(), []);
    assert.deepEqual(readdirSync(join(updates, '.partial')), []);
  });

  test('a package signed with the release key is downloaded, then staged', async () => {
    manifest('0.0.320', { 'linux-x86_64': entry(key.sign(packageFile)) });
    const offer = await app.invoke('tray', 'plugin:updater|check', {});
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
    assert.deepEqual(progress[0], { event: 'Started', data: { contentLength: 65536 } });
    const received = progress
      .filter((e) => e.event === 'Progress')
      .reduce((sum, e) => sum + e.data.chunkLength, 0);
    assert.equal(received, 65536);

    assert.deepEqual(await app.invoke('tray', 'plugin:updater|install', { rid: offer.ok.rid }), {
      ok: null,
    });
    assert.deepEqual(staged().sort(), ['0.0.320', 'pending.json']);
    const record = JSON.parse(readFileSync(join(updates, 'pending.json'), 'utf8'));
    assert.equal(record.version, '0.0.320');
    assert.deepEqual(readFileSync(record.package), readFileSync(packageFile));
  });
});
