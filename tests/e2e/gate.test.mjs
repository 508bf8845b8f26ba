// The command gate through the real bridge: plugin commands are decided by the calling
// window's label, with one refusal text; the program's own commands pass from every window.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { PAGE_ORIGIN, Profile, Running } from './lib/program.mjs';

const refusal = (key) => ({ err: `Command ${key} not allowed by ACL`, type: 'string' });

describe('command gate', () => {
  const profile = new Profile('gate');
  let app;

  before(async () => {
    app = await Running.start(profile);
    await app.openSplash();
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('the same command is refused to one window and let through for another', async () => {
    const args = { path: profile.home };
    // splash may read the log but not test whether a file exists.
    assert.deepEqual(
      await app.invoke('splash', 'plugin:fs|exists', args),
      refusal('plugin:fs|exists'),
    );
    // tray may: whatever the file-system plugin answers, it is no refusal of the gate.
    const fromTray = await app.invoke('tray', 'plugin:fs|exists', args);
    assert.notDeepEqual(fromTray, refusal('plugin:fs|exists'), JSON.stringify(fromTray));
    assert.doesNotMatch(String(fromTray.err ?? ''), /not allowed by ACL/);

    // And the other way round: only app may kill a child process.
    assert.deepEqual(
      await app.invoke('tray', 'plugin:shell|kill', { pid: 1 }),
      refusal('plugin:shell|kill'),
    );
    // Built-in plugin commands pass the gate too.
    assert.deepEqual(
      await app.invoke('splash', 'plugin:log|log', { level: 3, message: 'gate check' }),
      { ok: null },
    );
  });

  test('a window outside the configured labels gets no plugin command', async () => {
    const driverWindow = await app.driverWindow();
    // Our own page in it, so that only its label can be the reason for a refusal.
    await app.session.switchTo(await app.handleOf(driverWindow));
    // The report page mounts without the store, which a window outside the labels cannot open.
    await app.session.navigate(`${PAGE_ORIGIN}/report.html`);
    await app.waitUntilReady(driverWindow);

    const cases = [
      ['plugin:log|log', { level: 3, message: 'from an unknown window' }],
      ['plugin:event|emit', { event: 'gate-test', payload: 1 }],
      ['plugin:store|get', { rid: 1, key: 'x' }],
    ];
    for (const [key, args] of cases) {
      assert.deepEqual(
        await app.invoke(driverWindow, key, args),
        refusal(key),
        `${key} from ${driverWindow}`,
      );
    }
    // The program's own commands are not the gate's business.
    assert.deepEqual(await app.invoke(driverWindow, 'get_system_architecture'), { ok: 'x86_64' });
    const log = profile.readLog();
    assert.match(log, /gate check/);
    assert.doesNotMatch(log, /from an unknown window/);
  });
});
