// Batch Rename in the tool window, driven as a user drives it: two files that swap names both get
// theirs, a new name that another file has fails and leaves both files as they were, a "/" in
// the typed text fails the row and moves nothing, and 200 files are numbered in list order.
// Every file holds its first name, so a lost or mixed-up file shows.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pageOf } from './lib/page_input.mjs';
import { Profile, Running } from './lib/program.mjs';
import { choose, handFiles, showTool, waitForEnd } from './lib/tool_panel.mjs';
import { saveScreen } from './lib/screens.mjs';
import { waitFor } from './lib/wait.mjs';

describe('Batch Rename', () => {
  const profile = new Profile('batch-rename');
  let app;
  let page;
  let serial = 0;
  const shot = (name) => saveScreen(app, 'app', name);

  /** A folder of its own holding `names`, each file holding its name. */
  function folderWith(names) {
    serial += 1;
    const folder = join(profile.home, `files ${serial}`);
    mkdirSync(folder, { recursive: true });
    for (const name of names) writeFileSync(join(folder, name), name);
    return folder;
  }
  const contents = (folder) =>
    Object.fromEntries(
      readdirSync(folder).map((name) => [name, readFileSync(join(folder, name), 'utf8')]),
    );

  before(async () => {
    // The automatic start is on: routed files are still only listed.
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: true } });
    app = await Running.start(profile);
    await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
      what: 'the tool window',
    });
    await app.waitUntilReady('app');
    page = pageOf(app, 'app');
    await showTool(app, 'misc', 'batch-rename');
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  const hand = async (paths) => {
    if (await app.execute('app', 'return !!document.querySelector("[data-reset]")')) {
      await page.click('[data-reset]');
    }
    await handFiles(app, 'batch-rename', paths);
  };
  const chooseAction = (label) => choose(app, 'Action', label);
  const typeInto = (index, text) =>
    app.execute(
      'app',
      `const field = document.querySelectorAll('[data-rename-input]')[arguments[0]];
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, arguments[1]);
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
      [index, text],
    );
  /** Words for the chip field: each typed, then Enter. */
  const addWords = async (words) => {
    for (const word of words) {
      await page.type('[data-tags] input', word);
      await app.execute(
        'app',
        `document.querySelector('[data-tags] input').dispatchEvent(
           new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }))`,
      );
      await waitFor(
        () =>
          app.execute('app', 'return !!document.querySelector(`[data-tag="${arguments[0]}"]`)', [
            word,
          ]),
        { what: `the word ${word}` },
      );
    }
  };
  const targets = () =>
    app.execute(
      'app',
      'return [...document.querySelectorAll("[data-file]")].map((row) => row.dataset.target)',
    );
  const failures = () =>
    app.execute(
      'app',
      `return [...document.querySelectorAll('[data-file]')].map(
         (row) => row.querySelector('[data-failed]')?.dataset.failed ?? 'renamed')`,
    );
  const rename = async () => {
    await page.click('[data-process]');
    await waitForEnd(app);
  };
  const note = () => page.text('[data-completion]');

  test('two files that swap names both get theirs', async () => {
    await shot('batch-rename-empty');
    const folder = folderWith(['1.txt', '0.txt']);
    await hand([join(folder, '1.txt'), join(folder, '0.txt')]);
    // "1" becomes the first file number, "0" the second: the two names swap.
    await chooseAction('Replace text');
    await addWords(['1', '0']);
    await page.click('[data-template="{{file_number}}"]');
    await page.type('[data-number]', '1');
    await waitFor(async () => JSON.stringify(await targets()) === '["0.txt","1.txt"]', {
      what: async () => `the swapped names, not ${JSON.stringify(await targets())}`,
    });
    await shot('batch-rename-listed');
    await rename();
    assert.deepEqual(await failures(), ['renamed', 'renamed']);
    assert.deepEqual(contents(folder), { '0.txt': '1.txt', '1.txt': '0.txt' });
    assert.equal(await note(), '2 files renamed.');
    await shot('batch-rename-done');

    // "Re-add files" lists them under their new names for another round.
    await page.click('[data-readd]');
    await chooseAction('Add suffix');
    await typeInto(0, '-b');
    assert.deepEqual(await targets(), ['0-b.txt', '1-b.txt']);
    await rename();
    assert.deepEqual(contents(folder), { '0-b.txt': '1.txt', '1-b.txt': '0.txt' });
  });

  test('a name another file has fails, and both files stay as they were', async () => {
    const folder = folderWith(['x.txt', 'y.txt', 'z.txt']);
    await hand([join(folder, 'x.txt'), join(folder, 'z.txt')]);
    await chooseAction('Replace text');
    await addWords(['x', 'z']);
    await typeInto(0, 'y');
    assert.deepEqual(await targets(), ['y.txt', 'y.txt']);
    await rename();
    assert.deepEqual(await failures(), ['y.txt already exists.', 'y.txt already exists.']);
    assert.deepEqual(contents(folder), { 'x.txt': 'x.txt', 'y.txt': 'y.txt', 'z.txt': 'z.txt' });
    assert.equal(await note(), '0 files renamed.');
    await shot('batch-rename-failed');
  });

  test('a "/" in the typed text fails the row and moves nothing', async () => {
    const folder = folderWith(['report.pdf']);
    mkdirSync(join(folder, 'sub'));
    await hand([join(folder, 'report.pdf')]);
    await chooseAction('Add prefix');
    await typeInto(0, 'sub/');
    assert.deepEqual(await targets(), ['sub/report.pdf']);
    await rename();
    assert.deepEqual(await failures(), ['The new name contains "/".']);
    assert.deepEqual(readdirSync(folder).sort(), ['report.pdf', 'sub']);
    assert.deepEqual(readdirSync(join(folder, 'sub')), []);
    assert.match(profile.readLog(), /Error renaming report: The new name contains "\/"\./);
  });

  test('200 files numbered in list order', async () => {
    const names = Array.from({ length: 200 }, (_, index) => `photo ${index + 1}.jpg`);
    const folder = folderWith(names);
    await hand(names.map((name) => join(folder, name)));
    await chooseAction('Add suffix');
    await typeInto(0, '_');
    await page.click('[data-template="{{file_number}}"]');
    const expected = names.map(
      (name, index) => `${name.replace('.jpg', '')}_${String(index).padStart(3, '0')}.jpg`,
    );
    assert.deepEqual(await targets(), expected);
    await page.click('[data-process]');
    await saveScreen(app, 'app', 'batch-rename-running', { settle: false });
    await waitForEnd(app);
    assert.equal(await note(), '200 files renamed.');
    assert.deepEqual(
      contents(folder),
      Object.fromEntries(expected.map((name, index) => [name, names[index]])),
    );
  });
});
