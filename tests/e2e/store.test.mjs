// The key-value store of the running program: every window that loads `data.bin` reaches one
// store, changes reach the file on their own shortly after, and an unreadable file is kept
// aside while the program starts with an empty store.

import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { IDENTIFIER, Profile, Running } from './lib/program.mjs';
import { terminateProgram } from './lib/program_process.mjs';
import { waitFor } from './lib/wait.mjs';

const appData = (profile) => join(profile.data, IDENTIFIER);

function readStoreFile(profile) {
  try {
    return JSON.parse(readFileSync(join(appData(profile), 'data.bin'), 'utf8'));
  } catch {
    return undefined;
  }
}

/** Calls a store command from window `label`; gives the value or throws the rejection text. */
async function store(app, label, command, args) {
  const answer = await app.invoke(label, `plugin:store|${command}`, args);
  if ('err' in answer) throw new Error(`${label} ${command}: ${answer.err}`);
  return answer.ok;
}

describe('store shared by the windows', () => {
  const profile = new Profile('store');
  let app;

  before(async () => {
    mkdirSync(appData(profile), { recursive: true, mode: 0o700 });
    writeFileSync(
      join(appData(profile), 'data.bin'),
      JSON.stringify(
        { uid: 'V1StGXR8_Z5jdHi6B-myT', settings: { tempFolder: '', enableHotkey: false } },
        null,
        2,
      ),
    );
    app = await Running.start(profile);
    await app.openSplash();
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('a value set from one window is read from another and reaches the file', async () => {
    const tray = await store(app, 'tray', 'load', { path: 'data.bin' });
    const splash = await store(app, 'splash', 'load', { path: 'data.bin' });

    // Both see what the file held at start.
    for (const [label, rid] of [
      ['tray', tray],
      ['splash', splash],
    ]) {
      assert.deepEqual(
        await store(app, label, 'get', { rid, key: 'uid' }),
        ['V1StGXR8_Z5jdHi6B-myT', true],
        label,
      );
    }

    await store(app, 'tray', 'set', { rid: tray, key: 'name', value: 'Ann' });
    assert.deepEqual(await store(app, 'splash', 'get', { rid: splash, key: 'name' }), [
      'Ann',
      true,
    ]);

    await store(app, 'splash', 'set', { rid: splash, key: 'languages', value: [] });
    assert.deepEqual(await store(app, 'tray', 'get', { rid: tray, key: 'languages' }), [[], true]);

    // No save was asked for: the automatic save writes the file.
    const written = await waitFor(
      () => {
        const content = readStoreFile(profile);
        return content?.name === 'Ann' && Array.isArray(content.languages) ? content : undefined;
      },
      { what: 'data.bin to hold the values set from the pages' },
    );
    // The native side may add keys of its own; these are the ones the file and pages share.
    const { uid, settings, name, languages } = written;
    assert.deepEqual(
      { uid, settings, name, languages },
      {
        uid: 'V1StGXR8_Z5jdHi6B-myT',
        settings: { tempFolder: '', enableHotkey: false },
        name: 'Ann',
        languages: [],
      },
    );
  });

  test('a window cannot use the resource id of another window', async () => {
    const tray = await store(app, 'tray', 'load', { path: 'data.bin' });
    const splash = await store(app, 'splash', 'load', { path: 'data.bin' });
    assert.notEqual(tray, splash);
    const answer = await app.invoke('splash', 'plugin:store|get', { rid: tray, key: 'name' });
    assert.deepEqual(answer, { err: `resource id ${tray} is invalid`, type: 'string' });
  });

  test('a page cannot open a store outside the application data folder', async () => {
    for (const path of ['/etc/passwd', '../data.bin']) {
      const answer = await app.invoke('tray', 'plugin:store|load', { path });
      assert.deepEqual(
        answer,
        {
          err: `store path must be a file path below the application data folder: ${path}`,
          type: 'string',
        },
        path,
      );
    }
  });
});

describe('store with an unreadable file', () => {
  const profile = new Profile('store-corrupt');
  const garbage = '{"name": "Ann", "uid": "V1StGXR8_Z5j';
  let app;

  before(async () => {
    mkdirSync(appData(profile), { recursive: true, mode: 0o700 });
    writeFileSync(join(appData(profile), 'data.bin'), garbage);
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('the file is kept aside and the store opens empty', async () => {
    const rid = await store(app, 'tray', 'load', { path: 'data.bin' });
    assert.deepEqual(await store(app, 'tray', 'get', { rid, key: 'name' }), [null, false]);

    const kept = readdirSync(appData(profile)).filter((name) =>
      /^data\.bin\.corrupt-\d{8}T\d{6}Z$/.test(name),
    );
    assert.equal(kept.length, 1, `kept aside: ${kept}`);
    assert.equal(readFileSync(join(appData(profile), kept[0]), 'utf8'), garbage);

    const record = await waitFor(
      () =>
        profile
          .readLog()
          .split('\n')
          .find((line) => line.includes(kept[0])),
      { what: 'an error record naming the kept file' },
    );
    assert.match(record, /\[ERROR\] store file .*data\.bin could not be read/);
    assert.ok(!record.includes('V1StGXR8'), `the record shows the file's content: ${record}`);

    await store(app, 'tray', 'set', { rid, key: 'name', value: 'Bo' });
    await waitFor(() => readStoreFile(profile)?.name === 'Bo', {
      what: 'a new data.bin with the new value',
    });
    assert.equal(readFileSync(join(appData(profile), kept[0]), 'utf8'), garbage);
  });
});

describe('store at exit', () => {
  const profile = new Profile('store-exit');
  let app;

  before(async () => {
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('a change not yet written reaches the file when the program ends', async () => {
    const file = join(appData(profile), 'exit.bin');
    // Without automatic save only an explicit save or the exit writes the file.
    const rid = await store(app, 'tray', 'load', {
      path: 'exit.bin',
      options: { autoSave: false },
    });
    await store(app, 'tray', 'set', { rid, key: 'hotkey', value: 'Cmd+Alt+S' });
    assert.throws(() => readFileSync(file), { code: 'ENOENT' });

    await terminateProgram(app);

    assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')), { hotkey: 'Cmd+Alt+S' });
  });
});
