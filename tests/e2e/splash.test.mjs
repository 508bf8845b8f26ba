// The splash window's watchdog: a start that is not done ten seconds after the splash appeared
// offers a relaunch; after two relaunches the third slow start sends a system report and offers
// only to exit. A completed start forgets the relaunches. The uploaded log holds no secret.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { HostedDatabaseFake } from './lib/hosted_database.mjs';
import { pageOf } from './lib/page_input.mjs';
import { Profile, Running } from './lib/program.mjs';
import { saveScreen } from './lib/screens.mjs';
import { waitFor } from './lib/wait.mjs';

const KEY = 'eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.splash-test-key';
const AI_KEY = 'sk-splash-test-ai-key';
const PASSWORD = 'Hunter2-owner-password';

describe('splash window', () => {
  const profile = new Profile('splash');
  profile.writeData({ name: 'Ada', settings: { enableHotkey: false } });
  let fake;
  let app;
  const splash = () => pageOf(app, 'splash');
  const view = () =>
    splash().run(`return document.querySelector('[data-splash-view]')?.dataset.splashView`);

  before(async () => {
    fake = await HostedDatabaseFake.start(KEY);
    profile.writeInstallation({
      endpoints: { hosted_database: fake.origin },
      support: { system_report_sender: 'system@vantorel.example' },
      constants: { SUPABASE_ANON_KEY: KEY, OPEN_API_KEY: AI_KEY },
    });
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    await fake?.stop();
    profile.remove();
  });

  async function slowStart(picture) {
    await app.openSplash();
    assert.equal(await view(), 'initializing');
    if (picture) await saveScreen(app, 'splash', picture);
    // Nothing closes this splash: the start it watches never completes.
    return waitFor(async () => ((await view()) === 'initializing' ? undefined : view()), {
      timeout: 20_000,
      what: 'the watchdog to fire',
    });
  }

  async function closeSplash() {
    await app.invoke('tray', 'plugin:window|close', { label: 'splash' });
    await waitFor(async () => ![...(await app.windows()).values()].includes('splash'), {
      what: 'the splash window to close',
    });
  }

  test('a start held past ten seconds offers a relaunch in a taller window', async () => {
    // A count that cannot be read counts as no relaunch yet.
    await app.execute('tray', `localStorage.setItem('retry-count', 'three')`);
    const started = Date.now();
    assert.equal(await slowStart('splash-initializing'), 'relaunch');
    assert.ok(Date.now() - started >= 9_500, `fired after ${Date.now() - started} ms`);
    assert.deepEqual(await splash().run('return [innerWidth, innerHeight]'), [250, 310]);
    const text = await splash().run('return document.body.innerText');
    assert.match(text, /Vantorel’s taking longer than expected\.\s+Try relaunching to continue\./);
    assert.match(text, /Relaunch/);
    await saveScreen(app, 'splash', 'splash-relaunch');
    await closeSplash();
  });

  test('the third slow start sends the system report and offers only to exit', async () => {
    // Tool runs whose arguments carry a password, refused or failing: none may reach the log.
    await app.invoke('tray', 'plugin:shell|execute', {
      program: 'exec-gs',
      args: [`-sOwnerPassword=${PASSWORD}`, '-o', '/dev/null'],
      options: {},
    });
    await app.invoke('tray', 'run_bin', { bin: '/bin/true', args: [`-sUserPassword=${PASSWORD}`] });

    // Two relaunches were made from earlier slow starts.
    await app.execute('tray', `localStorage.setItem('retry-count', '3')`);
    assert.equal(await slowStart(), 'terminate');
    assert.match(
      await splash().run('return document.body.innerText'),
      /Vantorel failed to start\.\s+Exit/,
    );
    await saveScreen(app, 'splash', 'splash-exit');

    const [row] = [...fake.reports.values()];
    assert.deepEqual(Object.keys(row).sort(), [
      'attachments',
      'description',
      'email',
      'id',
      'log_path',
      'name',
      'version',
    ]);
    assert.equal(row.name, 'Ada');
    assert.equal(row.email, 'system@vantorel.example');
    assert.equal(row.description, 'Vantorel failed to start');
    assert.deepEqual(row.attachments, []);
    assert.equal(
      row.log_path,
      `${fake.origin}/storage/v1/object/public/attachments/${row.id}/logs.txt`,
    );

    const uploaded = fake.object(`attachments/${row.id}/logs.txt`).toString('utf8');
    assert.match(uploaded, /Sending system report\.\.\./);
    for (const secret of [KEY, AI_KEY, PASSWORD]) {
      assert.equal(uploaded.includes(secret), false, `the uploaded log holds ${secret}`);
    }
    await closeSplash();
  });

  test('a completed start forgets the relaunches', async () => {
    await app.execute('tray', `localStorage.setItem('retry-count', '2')`);
    // The tool window that the start opened is closed; opening it again is a start completing.
    await app.invoke('tray', 'plugin:window|close', { label: 'app' });
    await waitFor(async () => ![...(await app.windows()).values()].includes('app'), {
      what: 'the tool window to close',
    });
    await app.execute('tray', `window.__FW__.emit('vantorel:open', null)`);
    await app.waitUntilReady('app');
    await waitFor(
      async () =>
        (await app.execute('tray', `return localStorage.getItem('retry-count')`)) === null,
      { what: 'the count to be cleared' },
    );
  });
});
