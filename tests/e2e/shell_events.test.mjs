// The shell's answers to window and menu events: closing onboarding asks the pages to open the
// tool window, and the Settings item of the menu (Ctrl+comma) asks them to open the settings.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { privateSession } from './lib/private_session.mjs';
import { Profile, Running } from './lib/program.mjs';
import { sleep, waitFor } from './lib/wait.mjs';
import { findWindows } from './lib/x_windows.mjs';

const run = promisify(execFile);

const record = (app, names) =>
  app.execute(
    'tray',
    `window.__heard = window.__heard || [];
     for (const name of arguments[0]) {
       window.__FW__.listen(name, (payload) => window.__heard.push({ name, payload }));
     }`,
    [names],
  );
const heard = (app) => app.execute('tray', 'return window.__heard || []');

describe('shell events', () => {
  const profile = new Profile('shell-events');
  let app;
  // Keys go to the focused window of the display: one of this test's own, where no other
  // program's window can take the focus.
  let session;
  const xdotool = (...args) => run('xdotool', args, { env: { ...process.env, ...session.env } });

  before(async () => {
    session = await privateSession();
    app = await Running.start(profile, { env: session.env });
    await record(app, ['vantorel:open', 'settings:open']);
  });
  after(async () => {
    await app?.stop();
    await session?.stop();
    profile.remove();
  });

  test('closing onboarding broadcasts vantorel:open with null', async () => {
    // A start without a stored name opens onboarding by itself.
    await app.waitUntilReady('onboarding');
    assert.deepEqual(await app.invoke('tray', 'plugin:window|close', { label: 'onboarding' }), {
      ok: null,
    });
    await waitFor(async () => (await heard(app)).length === 1, { what: 'vantorel:open' });
    assert.deepEqual(await heard(app), [{ name: 'vantorel:open', payload: null }]);
  });

  test('each choice of Settings through its key broadcasts settings:open with ""', async () => {
    // The tray page answers vantorel:open with the tool window.
    await app.waitUntilReady('app');
    // The key reaches the window X has focused; a window of the program's own, focused, also
    // switches the program to the regular policy, under which the menu's keys work.
    const id = (await findWindows(session.env, ['--onlyvisible', '--name', '^Vantorel$'])).pop();
    await xdotool('windowfocus', '--sync', id);
    await sleep(300);
    for (let i = 0; i < 2; i += 1) await xdotool('key', '--clearmodifiers', 'ctrl+comma');
    await waitFor(async () => (await heard(app)).length === 3, { what: 'two settings:open' });
    const events = await heard(app);
    assert.deepEqual(events.slice(1), [
      { name: 'settings:open', payload: '' },
      { name: 'settings:open', payload: '' },
    ]);
  });
});
