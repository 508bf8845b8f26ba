// Pictures dragged from another program onto the tool window, for every image tool: the tool
// lists them and waits (a drop never starts a run), the user sets options and presses the
// button, and the outputs are checked as a viewer shows them. Also what a user meets on the
// way: a folder and a text file in the drop, a picture deleted between the drop and the run,
// a picture that cannot be read while the originals are replaced, and options that must still
// be there after the program was quit. The program runs on an X display of its own, where the
// test moves the real pointer.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { asShown, magick, orientedPhoto } from './lib/media_fixtures.mjs';
import { launchAgain } from './lib/launch.mjs';
import { handOverFolder, menuLink, writeList } from './lib/hand_over.mjs';
import { Pointer } from './lib/pointer.mjs';
import { Profile, Running } from './lib/program.mjs';
import { privateSession } from './lib/private_session.mjs';
import { saveScreen } from './lib/screens.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

const GONE = 'This file is no longer there: it was moved or removed.';
describe('image tools take dropped pictures', () => {
  const profile = new Profile('image-drop');
  let session;
  let app;
  let env;
  let folder;
  let pointer;

  const shot = (name) => saveScreen(app, 'app', name);
  const path = (name) => join(folder, name);
  const photo = (name, orientation, width = 40, height = 60) => {
    orientedPhoto(path(name), orientation, width, height);
    return path(name);
  };
  const ended = (what) =>
    waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
      what,
      timeout: 120_000,
    });
  const rows = () =>
    app.execute(
      'app',
      `return [...document.querySelectorAll('[data-file-list] [data-file]')].map((row) => ({
         name: row.dataset.file.slice(row.dataset.file.lastIndexOf('/') + 1),
         unsupported: row.textContent.includes('/ Unsupported'),
         failed: row.querySelector('[data-failed]')?.dataset.failed ?? null,
       }))`,
    );
  const pills = () =>
    app.execute(
      'app',
      `return [...document.querySelectorAll('[data-message], [data-completion]')]
         .map((pill) => pill.textContent)`,
    );
  const click = (selector) =>
    app.execute('app', `document.querySelector(${JSON.stringify(selector)}).click()`);

  /** The option row labelled `label` (its text before the control). */
  const inRow = (label, body) =>
    app.execute(
      'app',
      `const row = [...document.querySelectorAll('.preference-list li')]
         .find((item) => item.firstElementChild?.textContent === ${JSON.stringify(label)});
       if (!row) throw new Error('no option row ' + ${JSON.stringify(label)});
       ${body}`,
    );
  /** Picks `option` in the menu of row `label`, as the web view's own menu does. */
  const choose = (label, option) =>
    inRow(
      label,
      `const select = row.querySelector('select');
       const index = [...select.options].findIndex((item) => item.textContent === ${JSON.stringify(option)});
       select.value = select.options[index].value;
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
  const flip = (label) => inRow(label, `row.querySelector('input[type=checkbox]').click();`);

  /** Drags `paths` from a window of another program onto the tool shown. */
  const drop = (paths) =>
    pointer.dropFiles(
      paths,
      '[data-dropzone], [data-file-list], [data-preview], [data-no-preview]',
    );

  async function show(tool) {
    await click(`nav [data-value="${tool}"]`);
    await waitFor(
      () => app.execute('app', `return !!document.querySelector('[data-tool="${tool}"]')`),
      { what: tool },
    );
    await sleep(300);
  }

  async function start() {
    app = await Running.start(profile, { env });
    await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
      what: 'the tool window',
    });
    await app.waitUntilReady('app');
    await waitFor(() => app.execute('app', 'return !document.querySelector("[data-loading]")'), {
      what: 'the tool window to be ready',
    });
    pointer = new Pointer(app, session.env);
    await pointer.locate('^Vantorel$');
  }

  before(async () => {
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: true } });
    folder = join(profile.home, 'dropped here');
    mkdirSync(join(folder, 'a folder'), { recursive: true });
    session = await privateSession();
    env = { ...session.env, FW_SINGLE_INSTANCE: '1' };
    await start();
  });
  after(async () => {
    await app?.stop();
    await session?.stop();
    profile.remove();
  });

  test('Convert Image lists a drop and waits, answers a folder and a text file, and converts to the format chosen', async () => {
    const inputs = [
      photo('a photo.jpg', 6),
      path('50% off.png'),
      path('a folder'),
      path('notes.txt'),
    ];
    magick('-size', '30x20', 'xc:none', '-fill', 'red', '-draw', 'circle 15,10 15,2', inputs[1]);
    writeFileSync(inputs[3], 'not a picture');
    await show('image-convert');
    await drop(inputs);

    await waitFor(async () => (await rows()).length === 3, { what: 'the dropped files listed' });
    assert.deepEqual(
      (await rows()).map(
        ({ name, unsupported }) => `${name}${unsupported ? ' (unsupported)' : ''}`,
      ),
      ['a photo.jpg', '50% off.png', 'notes.txt (unsupported)'],
    );
    const listed = await pills();
    assert.ok(listed.includes('a folder is a folder: add the files inside it.'), listed.join());
    assert.ok(listed.includes('3 files added.'), listed.join());
    await sleep(1500);
    assert.ok(!existsSync(path('a photo-converted.webp')), 'a drop started a run');
    await shot('drop-image-convert-listed');

    await choose('Convert images to:', 'JPEG');
    await click('[data-process]');
    const outputs = [path('a photo-converted.jpeg'), path('50% off-converted.jpeg')];
    await waitForFiles(outputs, 'the converted pictures');
    assert.deepEqual(asShown(outputs[0]), {
      format: 'JPEG',
      size: '40x60',
      quarters: ['red', 'blue', 'blue', 'blue'],
    });
    assert.equal(asShown(outputs[1]).size, '30x20');
    await ended('the end of the run');
    // The text file was left out of the run, not failed.
    assert.deepEqual(
      (await rows()).map(({ failed }) => failed),
      [null, null, null],
    );
    assert.ok(!existsSync(path('notes-converted.jpeg')));
    await shot('drop-image-convert-done');
  });

  test('Optimize Image: a picture deleted between the drop and the run fails alone, with its name', async () => {
    const gone = path('gone soon.png');
    magick('-size', '64x64', 'plasma:', gone);
    const stays = photo('stays.jpg', 8);
    await show('image-optimize');
    await drop([gone, stays]);
    await waitFor(async () => (await rows()).length === 2, { what: 'the dropped files listed' });
    rmSync(gone);
    await click('[data-process]');
    await ended('the end of the run');
    assert.deepEqual(await rows(), [
      { name: 'gone soon.png', unsupported: false, failed: GONE },
      { name: 'stays.jpg', unsupported: false, failed: null },
    ]);
    const output = path('stays-optimized.jpg');
    assert.deepEqual(asShown(output).quarters, ['red', 'blue', 'blue', 'blue']);
    assert.ok(!existsSync(gone) && !existsSync(path('gone soon-optimized.png')));
    // The failure's sentence stands in its row; what the engine said is its detail.
    assert.deepEqual(
      await app.execute(
        'app',
        'return [...document.querySelectorAll("[data-failure]")].map((line) => [line.textContent, line.title])',
      ),
      [[GONE, 'gone soon.png no longer exists.']],
    );
    await pointer.moveTo('[data-failed]');
    await sleep(800);
    await shot('drop-image-optimize-vanished');
  });

  test('Resize Image waits while a picture of unknown size is listed, then replaces the ones it resized', async () => {
    const big = path('big one.png');
    magick('-size', '200x100', 'gradient:white-black', big);
    const broken = path('broken.png');
    writeFileSync(broken, 'not a picture either');
    await show('image-resize');
    // A folder alone lists nothing: the empty panel says why.
    await drop([path('a folder')]);
    await waitFor(
      async () => (await pills()).includes('a folder is a folder: add the files inside it.'),
      {
        what: 'the folder named',
      },
    );
    assert.equal((await rows()).length, 0);
    await shot('drop-image-resize-folder');
    await drop([big, broken]);
    await waitFor(async () => (await rows()).length === 2, { what: 'the dropped files listed' });
    // No size to propose for it, and no run that could scale it to a value no picture gave.
    const unknown = 'broken.png cannot be resized: its size cannot be read. ';
    assert.ok(
      (await pills()).some((pill) => pill.startsWith(unknown)),
      (await pills()).join(),
    );
    assert.ok(await app.execute('app', 'return document.querySelector("[data-process]").disabled'));
    await shot('drop-image-resize-unknown-size');
    await app.execute(
      'app',
      `[...document.querySelectorAll('[data-file]')]
         .find((row) => row.dataset.file.endsWith('/broken.png'))
         .querySelector('button[aria-label="Remove"]').click()`,
    );
    await waitFor(async () => (await rows()).length === 1, { what: 'the unknown picture removed' });
    assert.ok(!(await pills()).some((pill) => pill.startsWith(unknown)));
    await flip('Replace original file');
    await app.execute(
      'app',
      `const field = document.querySelector('[data-number]');
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '50');
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
    );
    // Replacing in place: the suffix would not be used, so it is not offered.
    assert.ok(!(await app.execute('app', 'return !!document.querySelector("[data-suffix]")')));
    await click('[data-process]');
    await ended('the end of the run');
    assert.equal(asShown(big).size, '50x25');
    assert.equal(readFileSync(broken, 'utf8'), 'not a picture either');
    assert.ok(!existsSync(path('big one-resized.png')) && !existsSync(path('big one(1).png')));
    const failed = (await rows()).map(({ failed }) => failed !== null);
    assert.deepEqual(failed, [false]);
    await shot('drop-image-resize-replaced');
  });

  test('Flip, Rotate and Crop show the first dropped photo and write it on Save', async () => {
    await show('image-flip');
    // A file of another kind is not shown: its red tag says why.
    await drop([path('notes.txt'), path('stays.jpg')]);
    await waitFor(async () => (await pills()).length > 0, { what: 'the text file named' });
    assert.deepEqual(await pills(), ['txt / Unsupported notes.txt']);
    assert.ok(!(await app.execute('app', 'return !!document.querySelector("[data-preview]")')));
    await shot('drop-image-flip-unsupported');
    const transposed = photo('transposed.jpg', 5);
    await drop([transposed, path('stays.jpg')]);
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-preview]")'), {
      what: 'the photo shown',
    });
    await click('[aria-label="Flip top to bottom"]');
    await sleep(300);
    await shot('drop-image-flip-preview');
    await click('[data-process]');
    const flipped = path('transposed-flipped.jpg');
    await waitForFiles([flipped], 'the mirrored photo');
    assert.deepEqual(asShown(flipped), {
      format: 'JPEG',
      size: '40x60',
      quarters: ['blue', 'blue', 'red', 'blue'],
    });
    assert.ok(!existsSync(path('stays-flipped.jpg')));

    await show('image-rotate');
    await drop([photo('upside down.jpg', 3)]);
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-preview]")'), {
      what: 'the photo shown',
    });
    await click('[aria-label="Rotate clockwise"]');
    await click('[data-process]');
    const rotated = path('upside down-rotated.jpg');
    await waitForFiles([rotated], 'the turned photo');
    assert.deepEqual(asShown(rotated), {
      format: 'JPEG',
      size: '60x40',
      quarters: ['blue', 'red', 'blue', 'blue'],
    });

    // The crop box drawn with the pointer over a photo lying on its side: its north-west corner
    // pulled to the middle keeps the bottom-right quarter of the photo as it is shown.
    await show('image-crop');
    await drop([photo('on its side.jpg', 6, 80, 120)]);
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-crop-box]")'), {
      what: 'the crop box',
    });
    await sleep(500);
    const corner = await pointer.onScreen('[data-handle="nw"]');
    const middle = await pointer.onScreen('[data-crop-box]');
    await pointer.drag(corner, middle);
    await sleep(300);
    await shot('drop-image-crop-drawn');
    await click('[data-process]');
    const cropped = path('on its side-cropped.jpg');
    await waitForFiles([cropped], 'the cropped photo');
    const shown = asShown(cropped);
    const [width, height] = shown.size.split('x').map(Number);
    // The pointer lands on whole screen pixels: within a pixel of the preview, 1 in 3 here.
    assert.ok(Math.abs(width - 40) <= 2 && Math.abs(height - 60) <= 2, shown.size);
    assert.deepEqual(shown.quarters, ['blue', 'blue', 'blue', 'blue']);
    await ended('the end of the Save');
    await shot('drop-image-crop-done');
  });

  test('SVG Convert converts a dropped drawing', async () => {
    const drawing = path('logo mark.svg');
    writeFileSync(
      drawing,
      '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="32" height="32" fill="red"/><rect x="32" width="32" height="32" fill="blue"/></svg>',
    );
    await show('svg-convert');
    await drop([drawing]);
    await waitFor(async () => (await rows()).length === 1, { what: 'the drawing listed' });
    await click('[data-process]');
    const output = path('logo mark-converted.png');
    await waitForFiles([output], 'the converted drawing');
    assert.deepEqual(asShown(output), {
      format: 'PNG',
      size: '64x32',
      quarters: ['red', 'blue', 'red', 'blue'],
    });
    await ended('the end of the run');
    await shot('drop-svg-convert-done');
  });

  test('the options of the last run are used after the program was quit and started again', async () => {
    // Quit the way the program quits, so its page data is written out.
    await app.invoke('tray', 'plugin:process|exit', { code: 0 }).catch(() => undefined);
    await sleep(2000);
    await app.stop();
    await start();
    const input = photo('after restart.jpg', 1);
    const list = writeList(handOverFolder(profile), 'after-restart', [input]);
    const launch = await launchAgain(profile, [menuLink('image-convert', list)], { env });
    assert.equal(launch.code, 0, launch.output);
    // JPEG, as chosen for the dropped pictures before the restart.
    const output = path('after restart-converted.jpeg');
    await waitForFiles([output], 'the converted photo');
    assert.equal(asShown(output).format, 'JPEG');
  });
});
