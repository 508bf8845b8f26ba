// Files the user chose are the tool window's to work on wherever they lie: pictures picked in
// the real GTK file dialog from a folder of /tmp and from a "removable" folder outside the home
// (a small file system mounted under /media where the test may mount one) are read and
// converted, with the outputs beside them and in an output folder picked there. The same paths
// named by a page script alone stay refused, before the choice and from a window that did not
// make it; so does a file the file manager handed over, except to the tool window.

import assert from 'node:assert/strict';
import { execFile, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { call, startEngine } from './lib/engine_page.mjs';
import { handOverFolder, writeList } from './lib/hand_over.mjs';
import { identify, magick } from './lib/media_fixtures.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const run = promisify(execFile);

const options = (extra = {}) => ({
  suffix: { enabled: true, value: '-converted' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  resize: false,
  resizeMethod: 'max-width',
  resizeMax: 0,
  ...extra,
});

/** A small file system of its own under /media, as a USB stick would be; else a plain folder. */
function removableFolder(fallbackParent) {
  try {
    const mount = mkdtempSync('/media/vantorel-e2e-');
    try {
      execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=16m,mode=0755', 'vantorel-e2e', mount], {
        stdio: 'ignore',
      });
      return { path: mount, mounted: true };
    } catch {
      rmSync(mount, { recursive: true, force: true });
    }
  } catch {
    // no /media we may write to
  }
  const folder = join(fallbackParent, 'Removable');
  mkdirSync(folder);
  return { path: folder, mounted: false };
}

// Starts a call in the tool window without waiting for it (a dialog answers when the user chose).
const startCall = (app, id, command, args) =>
  app.execute(
    'app',
    `const [id, command, args] = arguments;
     window.__answers = window.__answers || {};
     window.__FW__.invoke(command, args).then(
       (ok) => { window.__answers[id] = { ok }; },
       (err) => { window.__answers[id] = { err }; });`,
    [id, command, args],
  );
const answerOf = (app, id) =>
  waitFor(() => app.execute('app', 'return (window.__answers || {})[arguments[0]]', [id]), {
    what: `the answer of call ${id}`,
  });

// The dialog titled `title`, focused, receives `keys` (xdotool key names) and `text` typed.
async function inDialog(title, steps) {
  const { stdout } = await run('xdotool', ['search', '--sync', '--name', `^${title}$`]);
  const id = stdout.trim().split('\n')[0];
  await run('xdotool', ['windowfocus', '--sync', id]);
  // The chooser fills its list after it appears; keys sent earlier can act on an empty one.
  await sleep(700);
  for (const step of steps) {
    if (step.key) await run('xdotool', ['key', '--clearmodifiers', step.key]);
    if (step.type) await run('xdotool', ['type', '--delay', '15', step.type]);
    await sleep(300);
  }
}

describe('files from anywhere', () => {
  let profile;
  let app;
  let picked; // a folder of /tmp
  let removable;
  let tmpPictures;
  let removablePictures;

  before(async () => {
    picked = mkdtempSync('/tmp/vantorel-e2e-picked-');
    tmpPictures = ['one.png', 'two three.png', '50% off.png'].map((name) => join(picked, name));
    magick('-size', '30x20', 'xc:red', tmpPictures[0]);
    magick('-size', '20x30', 'xc:green', tmpPictures[1]);
    magick('-size', '10x10', 'xc:blue', tmpPictures[2]);
    ({ profile, app } = await startEngine('files-anywhere'));
    removable = removableFolder(profile.root);
    console.log(
      removable.mounted
        ? `the removable folder is a file system mounted at ${removable.path}`
        : `no file system could be mounted: the removable folder is ${removable.path}`,
    );
    mkdirSync(join(removable.path, 'DCIM'));
    mkdirSync(join(removable.path, 'converted'));
    removablePictures = ['IMG_0001.png', 'IMG_0002.png'].map((name) =>
      join(removable.path, 'DCIM', name),
    );
    magick('-size', '40x10', 'xc:orange', removablePictures[0]);
    magick('-size', '10x40', 'xc:purple', removablePictures[1]);
    await app.invoke('tray', 'plugin:window|show', { label: 'app' });
  });
  after(async () => {
    await app?.stop();
    if (removable?.mounted) execFileSync('umount', [removable.path]);
    if (removable) rmSync(removable.path, { recursive: true, force: true });
    if (picked) rmSync(picked, { recursive: true, force: true });
    profile?.remove();
  });

  const read = (label, path) => app.invoke(label, 'plugin:fs|read_file', { path });
  const forbidden = (path) => ({ err: `forbidden path: ${path}`, type: 'string' });

  test('a page script alone reaches none of them', async () => {
    for (const path of [...tmpPictures, ...removablePictures]) {
      assert.deepEqual(await read('app', path), forbidden(path));
    }
    const converted = await call(
      app,
      'image.convertImageTo',
      tmpPictures[0],
      options({ format: 'jpg' }),
    );
    assert.ok(converted.err, JSON.stringify(converted));
    assert.deepEqual(readdirSync(picked).sort(), ['50% off.png', 'one.png', 'two three.png']);
  });

  test('pictures picked in the dialog convert beside themselves', async () => {
    await startCall(app, 'pick-tmp', 'plugin:dialog|open', {
      title: 'Pick pictures',
      multiple: true,
      defaultPath: picked,
      filters: [{ name: 'Images', extensions: ['png'] }],
    });
    await inDialog('Pick pictures', [{ key: 'ctrl+a' }, { key: 'Return' }]);
    const answer = await answerOf(app, 'pick-tmp');
    assert.deepEqual(
      [...(answer.ok ?? [])].sort(),
      [...tmpPictures].sort(),
      JSON.stringify(answer),
    );

    for (const path of tmpPictures) {
      const converted = await call(app, 'image.convertImageTo', path, options({ format: 'jpg' }));
      const output = path.replace(/\.png$/, '-converted.jpg');
      assert.equal(converted.ok?.newPath, output, JSON.stringify(converted));
      assert.equal(identify(output)[0], 'JPEG', output);
    }
    // WebP goes through run_bin (cwebp), held to the same reach.
    const webp = await call(app, 'image.convertToWebP', tmpPictures[1], options());
    assert.equal(webp.ok?.newPath, join(picked, 'two three-converted.webp'), JSON.stringify(webp));
  });

  test('a picture picked on the removable folder converts into an output folder picked there', async () => {
    await startCall(app, 'pick-removable', 'plugin:dialog|open', {
      title: 'Pick a photo',
      multiple: true,
    });
    await inDialog('Pick a photo', [
      { key: 'ctrl+l' },
      { type: removablePictures[0] },
      { key: 'Return' },
    ]);
    const photo = await answerOf(app, 'pick-removable');
    assert.deepEqual(photo, { ok: [removablePictures[0]] });

    const outputFolder = join(removable.path, 'converted');
    // The chooser opens in the folder, as it does on the user's last place; choosing it is
    // confirming the dialog.
    await startCall(app, 'pick-folder', 'plugin:dialog|open', {
      title: 'Pick a folder',
      directory: true,
      defaultPath: outputFolder,
    });
    await inDialog('Pick a folder', [{ key: 'Return' }]);
    assert.deepEqual(await answerOf(app, 'pick-folder'), { ok: outputFolder });

    const converted = await call(
      app,
      'image.convertImageTo',
      removablePictures[0],
      options({ format: 'png', outputFolder }),
    );
    const output = join(outputFolder, 'IMG_0001-converted.png');
    assert.equal(converted.ok?.newPath, output, JSON.stringify(converted));
    assert.deepEqual(identify(output), ['PNG', 40, 10]);
    // Beside the picked photo as well: its folder takes outputs.
    const beside = await call(
      app,
      'image.convertImageTo',
      removablePictures[0],
      options({ format: 'jpg' }),
    );
    assert.equal(beside.ok?.newPath, join(removable.path, 'DCIM', 'IMG_0001-converted.jpg'));
  });

  test('what one window was given stays that window’s', async () => {
    for (const path of [tmpPictures[0], removablePictures[0]]) {
      assert.deepEqual(await read('tray', path), forbidden(path));
    }
    const outside = mkdtempSync('/tmp/vantorel-e2e-unpicked-');
    try {
      const unpicked = join(outside, 'never picked.png');
      magick('-size', '5x5', 'xc:black', unpicked);
      assert.deepEqual(await read('app', unpicked), forbidden(unpicked));
      const converted = await call(
        app,
        'image.convertImageTo',
        unpicked,
        options({ format: 'jpg' }),
      );
      assert.ok(converted.err, JSON.stringify(converted));
      assert.deepEqual(readdirSync(outside), ['never picked.png']);
    } finally {
      rmSync(outside, { recursive: true, force: true });
    }
  });

  test('files the file manager hands over open to the tool window only', async () => {
    const handed = join(removable.path, 'handed over.png');
    magick('-size', '6x6', 'xc:white', handed);
    const list = writeList(handOverFolder(profile), 'list-1.txt', [handed]);
    assert.deepEqual(await read('app', handed), forbidden(handed));
    // The tray page reads the list, as it does for a menu link.
    const text = await app.invoke('tray', 'read_hand_over_list', { path: list });
    assert.equal(text.ok, `${handed}\n`);
    assert.deepEqual(await read('tray', handed), forbidden(handed));
    const converted = await call(app, 'image.convertImageTo', handed, options({ format: 'jpg' }));
    assert.equal(converted.ok?.newPath, join(removable.path, 'handed over-converted.jpg'));
  });
});
