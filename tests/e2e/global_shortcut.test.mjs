// Global shortcuts through the real key grab of the X server: a page registers a combination,
// a key press made with xdotool reaches it as an event, and after unregistering it does not.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { Profile, Running } from './lib/program.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const run = promisify(execFile);
const press = (keys) => run('xdotool', ['key', '--clearmodifiers', keys]);

describe('global shortcuts', () => {
  const profile = new Profile('global-shortcut');
  let app;

  before(async () => {
    app = await Running.start(profile);
    await app.execute(
      'tray',
      `window.__presses = [];
       window.__FW__.listen('global-shortcut://event', (e) => window.__presses.push(e));`,
    );
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  const presses = () => app.execute('tray', 'return window.__presses');

  test('a registered combination reaches the pages with its text, id and state', async () => {
    const registered = await app.invoke('tray', 'plugin:global-shortcut|register', {
      shortcuts: ['Ctrl+Alt+KeyJ', 'Cmd+Alt+F8'],
    });
    assert.ok(registered.ok, JSON.stringify(registered));
    const [ctrlJ, superF8] = registered.ok;
    assert.equal(ctrlJ.shortcut, 'Ctrl+Alt+KeyJ');

    await press('ctrl+alt+j');
    await waitFor(async () => (await presses()).length === 1, { what: 'the Ctrl+Alt+J press' });
    // "Cmd" is the Super key on this desktop.
    await press('super+alt+F8');
    await waitFor(async () => (await presses()).length === 2, { what: 'the Super+Alt+F8 press' });
    assert.deepEqual(await presses(), [
      { shortcut: 'Ctrl+Alt+KeyJ', id: ctrlJ.id, state: 'Pressed' },
      { shortcut: 'Cmd+Alt+F8', id: superF8.id, state: 'Pressed' },
    ]);
  });

  test('the same combination cannot be registered twice, under any text', async () => {
    const again = await app.invoke('tray', 'plugin:global-shortcut|register', {
      shortcuts: ['ctrl+alt+j'],
    });
    assert.deepEqual(again, {
      err: 'shortcut `ctrl+alt+j` is already registered as `Ctrl+Alt+KeyJ`',
      type: 'string',
    });
  });

  test('the tray window may not unregister; other combinations reach nobody', async () => {
    // Unregistering is the settings window's; the tray window may only register.
    const refused = await app.invoke('tray', 'plugin:global-shortcut|unregister', {
      shortcuts: ['Ctrl+Alt+KeyJ'],
    });
    assert.deepEqual(refused, {
      err: 'Command plugin:global-shortcut|unregister not allowed by ACL',
      type: 'string',
    });
    const before = (await presses()).length;
    // Key events arrive in order: once the registered press is heard, the other was dropped.
    await press('ctrl+alt+k');
    await press('ctrl+alt+j');
    await waitFor(async () => (await presses()).length > before, { what: 'the Ctrl+Alt+J press' });
    assert.deepEqual(
      (await presses()).slice(before).map((e) => e.shortcut),
      ['Ctrl+Alt+KeyJ'],
    );
  });

  test('keys held down count as one press, however long the keyboard repeats them', async () => {
    const before = (await presses()).length;
    await run('xdotool', ['keydown', 'ctrl+alt+j']);
    try {
      // Long past the keyboard's repeat delay: the server repeats the key many times over.
      await sleep(2000);
    } finally {
      await run('xdotool', ['keyup', 'ctrl+alt+j']);
    }
    // A press after the release counts again; once it is heard, every earlier one was too.
    await press('ctrl+alt+j');
    await waitFor(async () => (await presses()).length >= before + 2, { what: 'the next press' });
    assert.equal((await presses()).length, before + 2);
  });
});
