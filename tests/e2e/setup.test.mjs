// The start of the program: its identifiers in data.bin, the file-manager actions elected
// through the pluginkit stand-in, the host program replaced, and a failed election stopping the
// start with its cause.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';
import { launchAgain } from './lib/launch.mjs';
import { installTree, recordedCalls, recorder } from './lib/install_tree.mjs';
import { IDENTIFIER, Profile, Running } from './lib/program.mjs';
import { isAlive } from './lib/processes.mjs';
import { waitFor } from './lib/wait.mjs';

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const UID = /^[_0-9a-zA-Z-]{21}$/;

function dataBin(profile) {
  return JSON.parse(readFileSync(join(profile.data, IDENTIFIER, 'data.bin'), 'utf8'));
}

function logLines(profile) {
  return profile
    .readLog()
    .split('\n')
    .filter((line) => line.includes('[vantorel_lib]'));
}

function indexOfLine(lines, text) {
  const index = lines.findIndex((line) => line.endsWith(text));
  assert.ok(index >= 0, `no log line ending in ${JSON.stringify(text)} in:\n${lines.join('\n')}`);
  return index;
}

describe('setup', () => {
  const profiles = [];
  const children = [];
  after(() => {
    for (const child of children) if (child.exitCode === null) child.kill('SIGKILL');
    for (const profile of profiles) profile.remove();
  });
  const profileFor = (name) => {
    const profile = new Profile(name);
    profiles.push(profile);
    return profile;
  };

  test('gives each start a session id, keeps the installation id and elects the actions', async () => {
    const profile = profileFor('setup-ids');
    // The user's own shortcut, which no other program of the test run grabs.
    profile.writeData({ settings: { hotkey: 'Control+Alt+Shift+F7' } });
    const calls = join(profile.root, 'pluginkit-calls');
    const program = installTree(profile, { pluginkit: recorder(calls), open: 'exit 0' });

    let app = await Running.start(profile, { program });
    await waitFor(() => dataBin(profile).hotkey === 'Cmd+Alt+S', {
      what: 'the default shortcut saved in data.bin',
    });
    const first = dataBin(profile);
    await app.stop();

    const lines = logLines(profile);
    const order = [
      'Setting up Vantorel',
      'Registered hotkey: Control+Alt+Shift+F7',
      'Finder Sync extension enabled successfully.',
      'Vantorel setup complete',
    ].map((text) => indexOfLine(lines, text));
    assert.deepEqual(
      order,
      [...order].sort((a, b) => a - b),
      lines.join('\n'),
    );
    assert.match(first.session_id, UUID_V4);
    assert.match(first.uid, UID);
    assert.deepEqual(recordedCalls(calls), [
      ['-e', 'use', '-i', 'com.vantorel.sync.FinderSyncExtension'],
    ]);

    app = await Running.start(profile, { program });
    await waitFor(() => dataBin(profile).session_id !== first.session_id, {
      what: 'a new session id',
    });
    const second = dataBin(profile);
    await app.stop();
    assert.match(second.session_id, UUID_V4);
    assert.equal(second.uid, first.uid);
    assert.equal(recordedCalls(calls).length, 2);
  });

  test('a failed election stops the start with its cause and exit status 101', async () => {
    const profile = profileFor('setup-pluginkit-fails');
    const program = installTree(profile, {
      pluginkit: recorder(join(profile.root, 'calls'), { status: 1, stderr: 'no such plug-in' }),
      open: 'exit 0',
    });
    const result = await launchAgain(profile, [], { program });
    assert.equal(result.code, 101, result.output);
    assert.match(
      result.output,
      /Failed to setup app: error encountered during setup hook: no such plug-in\n/,
    );
    assert.ok(
      profile.readLog().includes('Failed to enable Finder Sync extension: no such plug-in'),
    );
    assert.ok(!result.output.includes('Vantorel is ready'), 'no Ready after a failed setup');
  });

  test('replaces a running host, and only processes of exactly that name', async () => {
    const profile = profileFor('setup-host');
    const opens = join(profile.root, 'open-calls');
    const program = installTree(profile, { open: recorder(opens) });

    // A stale host (a program whose process name is VantorelSync) and an unrelated process whose
    // command line merely contains the word.
    const fakeHost = join(profile.root, 'VantorelSync');
    copyFileSync('/bin/sleep', fakeHost);
    const stale = spawn(fakeHost, ['300'], { stdio: 'ignore' });
    const bystander = spawn('/bin/sh', ['-c', 'sleep 300; : VantorelSync'], { stdio: 'ignore' });
    children.push(stale, bystander);

    const app = await Running.start(profile, { program });
    try {
      await waitFor(() => logLines(profile).some((l) => l.endsWith('Started vantorel-sync')), {
        what: 'the host started',
      });
      const lines = logLines(profile);
      assert.ok(
        indexOfLine(lines, 'Stopped existing VantorelSync process') <
          indexOfLine(lines, 'Started vantorel-sync'),
      );
      await waitFor(() => !isAlive(stale.pid), { what: 'the stale host to end' });
      assert.ok(isAlive(bystander.pid), 'a process that only mentions the name survives');
      const installed = join(profile.root, 'install', 'bin', 'VantorelSync');
      // The log line follows the start of `open`, not its end.
      await waitFor(() => recordedCalls(opens).length > 0, { what: 'open to run' });
      assert.deepEqual(recordedCalls(opens), [['-a', installed]]);
    } finally {
      await app.stop();
    }
  });
});
