// Revealing files: the program asks the file manager on the session bus
// (org.freedesktop.FileManager1.ShowItems) to show them, once; where no file manager is on the
// bus it opens their folder with the desktop's folder handler; a refusal reaches the page as
// the command's own text.

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, test } from 'node:test';
import { installFolderOpener, recorded, startFakeFileManager } from './lib/file_manager.mjs';
import { Profile, Running } from './lib/program.mjs';
import { waitFor } from './lib/wait.mjs';

/**
 * A session bus of this test's own that knows no activatable services, so no file manager
 * installed on the machine can answer in place of the fake.
 */
async function startBareBus(root) {
  const config = join(root, 'bus.conf');
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  );
  const child = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const [address] = await once(createInterface({ input: child.stdout }), 'line');
  return {
    address: address.trim(),
    async stop() {
      if (child.exitCode !== null) return;
      const ended = once(child, 'exit');
      child.kill('SIGTERM');
      await ended;
    },
  };
}

describe('highlight_files_in_finder', () => {
  const profile = new Profile('reveal');
  const outputs = join(profile.home, 'Pictures');
  const plain = join(outputs, 'photo.png');
  // Blanks, "#", "%", "&" and non-ASCII must arrive as one intact address each.
  const odd = join(outputs, 'a #1 & 50% é.jpg');
  const record = join(profile.root, 'shown.txt');
  const folderRecord = join(profile.root, 'opened-folders.txt');
  let bus;
  let app;
  let fileManager;

  const env = () => ({ ...profile.env(), DBUS_SESSION_BUS_ADDRESS: bus.address });
  const reveal = (filePaths) => app.invoke('tray', 'highlight_files_in_finder', { filePaths });
  const shown = () => recorded(record);
  async function startFileManager(args) {
    await fileManager?.stop();
    fileManager = await startFakeFileManager(args, env());
  }

  before(async () => {
    mkdirSync(outputs, { recursive: true });
    writeFileSync(plain, 'png');
    writeFileSync(odd, 'jpg');
    // The desktop's handler of folders: a program of the test's that notes what it was given.
    installFolderOpener(profile, folderRecord);
    bus = await startBareBus(profile.root);
    app = await Running.start(profile, { env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  });
  after(async () => {
    await app?.stop();
    await fileManager?.stop();
    await bus?.stop();
    profile.remove();
  });

  test('without a file manager on the bus the folder opens with the folder handler instead', async () => {
    assert.deepEqual(await reveal([odd, plain]), { ok: null });
    await waitFor(() => existsSync(folderRecord), { what: 'the folder handler to run' });
    // GIO hands a local folder over by its path.
    assert.deepEqual(recorded(folderRecord), [outputs]);
  });

  test('the file manager is asked to show every file, in order, by its address', async () => {
    await startFileManager(['--record', record]);
    assert.deepEqual(await reveal([odd, plain]), { ok: null });
    const base = `file://${outputs}`;
    assert.deepEqual(shown(), [
      `ShowItems ${base}/a%20%231%20&%2050%25%20%C3%A9.jpg ${base}/photo.png`,
    ]);

    // One request, one window: the folder handler is not asked as well.
    assert.equal(recorded(folderRecord).length, 1);
    // Nothing to show asks nothing.
    assert.deepEqual(await reveal([]), { ok: null });
    // A file that is gone is not shown, and nothing else of the list either.
    const gone = join(outputs, 'gone.png');
    assert.deepEqual(await reveal([plain, gone]), {
      err: `Failed to highlight files in Finder: No such file: ${gone}`,
      type: 'string',
    });
    assert.equal(shown().length, 1);
  });

  test('a refusal of the file manager reaches the page after the failure text', async () => {
    await startFileManager(['--fail', 'cannot show that']);
    assert.deepEqual(await reveal([plain]), {
      err:
        'Failed to highlight files in Finder: ' +
        'GDBus.Error:org.freedesktop.DBus.Error.Failed: cannot show that',
      type: 'string',
    });
  });

  test('a call without the list is refused before anything is asked', async () => {
    const got = await reveal(undefined);
    assert.equal(got.type, 'string', JSON.stringify(got));
    assert.match(got.err, /filePaths/);
  });
});
