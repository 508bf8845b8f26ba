// The image and SVG tools on real pictures: requests from the file manager that start by
// themselves, a Save pressed in the panel, and the results checked with ImageMagick's identify.
// The pictures are made here: photos stored turned with the EXIF tag that sets them upright
// (orientations 3, 5, 6 and 8), a CMYK JPEG, a PNG with transparency, a 1x1 and a very wide
// picture, under names with blanks, "%", letters outside ASCII and a leading "-". A photo is
// blue with a red top-left quarter when shown upright, so where the red lands tells how the
// output is turned. The tools install the programs they run themselves, from the tool archives
// the installation ships.

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { PDFDocument } from 'pdf-lib';
import { after, before, describe, test } from 'node:test';
import { asShown, magick, orientedPhoto } from './lib/media_fixtures.mjs';
import { tempFolder } from './lib/engine_page.mjs';
import { installFolderOpener, recorded, startFakeFileManager } from './lib/file_manager.mjs';
import { saveScreen } from './lib/screens.mjs';
import { launchAgain, startWithArguments } from './lib/launch.mjs';
import { startBus } from './lib/private_session.mjs';
import { handOverFolder, menuLink, writeList } from './lib/hand_over.mjs';
import { IDENTIFIER, Profile, testFixture } from './lib/program.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

const IDENTIFY = '/usr/bin/identify-im6.q16';

/** Format, size and orientation tag of a picture, as identify reads them. */
function identify(path) {
  const [format, size, orientation] = execFileSync(
    IDENTIFY,
    ['-format', '%m|%wx%h|%[orientation]\n', path],
    { encoding: 'utf8' },
  )
    .split('\n')[0]
    .split('|');
  return { format, size, upright: orientation === 'Undefined' || orientation === 'TopLeft' };
}

function makePictures(folder) {
  mkdirSync(folder, { recursive: true });
  const made = (name, ...args) => {
    const path = join(folder, name);
    magick(...args, path);
    return path;
  };
  const photo = (name, orientation) => {
    const path = join(folder, name);
    orientedPhoto(path, orientation, 40, 60);
    return path;
  };
  return {
    // Each shown upright as 40x60.
    photo: photo('a photo.jpg', 6),
    upsideDown: photo('upside down.jpg', 3),
    turnedLeft: photo('turned left.jpg', 8),
    transposed: photo('transposed.jpg', 5),
    alpha: made(
      '50% off.png',
      '-size',
      '30x20',
      'xc:none',
      '-fill',
      'red',
      '-draw',
      'circle 15,10 15,2',
    ),
    cmyk: made('café ünïcode.jpg', '-size', '32x24', 'xc:orange', '-colorspace', 'CMYK'),
    dot: made('-dash.png', '-size', '1x1', 'xc:green'),
    wide: made('wide.png', '-size', '4000x10', 'gradient:white-black'),
  };
}

const shot = (app, name) => saveScreen(app, 'app', name);

describe('image tools', () => {
  const profile = new Profile('image-tools');
  let bus;
  let app;
  let env;
  let lists;
  let pictures;
  let requests = 0;

  async function request(action, files) {
    requests += 1;
    const list = writeList(lists, `request-${requests}`, files);
    const launch = await launchAgain(profile, [menuLink(action, list)], { env });
    assert.equal(launch.code, 0, launch.output);
  }

  async function start() {
    app = await startWithArguments(profile, [], { env });
    await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
      what: 'the tool window',
    });
    await app.waitUntilReady('app');
  }

  before(async () => {
    profile.writeData({
      name: 'Ada',
      settings: { enableHotkey: false, enableAutoStart: true },
    });
    lists = handOverFolder(profile);
    pictures = makePictures(join(profile.home, 'in'));
    bus = await startBus();
    env = { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' };
    await start();
  });
  after(async () => {
    await app?.stop();
    await bus?.stop();
    profile.remove();
  });

  const PHOTOS = 4;
  const UPRIGHT = ['red', 'blue', 'blue', 'blue'];
  const renamed = (path, ending) => path.replace(/\.[^.]+$/, ending);
  const keepExtension = (path, suffix) => path.replace(/(\.[^.]+)$/, `${suffix}$1`);
  /**
   * Format and size as a viewer shows every output; the photos must show their red top-left.
   * An optimizer may keep the stored pixels and their tag, a converter turns the pixels and
   * drops the tag: either way the picture shows upright, and a kept tag on turned pixels shows.
   */
  const checkShown = (outputs, expected) => {
    const shown = outputs.map((output) => asShown(output));
    assert.deepEqual(
      shown.map(({ format, size }) => `${format} ${size}`),
      expected,
    );
    shown.slice(0, PHOTOS).forEach(({ quarters }, index) => {
      assert.deepEqual(quarters, UPRIGHT, `${outputs[index]} is shown turned`);
    });
  };

  test('Convert Image installs its programs, turns every picture into an upright WebP, a second run adds "(1)"', async () => {
    // Nothing is installed before: the run installs ImageMagick and the WebP encoder from the
    // archives the installation ships.
    const library = join(profile.data, IDENTIFIER, 'lib');
    const archives = ['magick', 'webp-x86_64'];
    assert.deepEqual(
      archives.filter((name) => existsSync(join(library, name))),
      [],
    );
    // The tool window decodes no picture: the programs turn and convert them outside the page.
    await app.execute(
      'app',
      `window.__pictureDecodes = 0;
       const counted = (owner, name) => {
         const original = owner[name];
         owner[name] = function (...args) {
           window.__pictureDecodes += 1;
           return original.apply(this, args);
         };
       };
       counted(CanvasRenderingContext2D.prototype, 'drawImage');
       counted(window, 'createImageBitmap');`,
    );
    const inputs = Object.values(pictures);
    const outputs = inputs.map((input) => renamed(input, '-converted.webp'));
    await request('image-convert', inputs);
    await waitForFiles(outputs, 'the converted pictures');
    checkShown(outputs, [
      ...Array(PHOTOS).fill('WEBP 40x60'),
      'WEBP 30x20',
      'WEBP 32x24',
      'WEBP 1x1',
      'WEBP 4000x10',
    ]);
    assert.deepEqual(
      archives.filter((name) => existsSync(join(library, name))),
      archives,
    );

    await sleep(1000);
    await request('image-convert', [pictures.photo]);
    await waitForFiles([join(profile.home, 'in', 'a photo-converted(1).webp')], 'the second run');
    for (const input of inputs) assert.ok(existsSync(input), `${input} is kept`);
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
      what: 'the end of the second run',
    });
    assert.equal(await app.execute('app', 'return window.__pictureDecodes'), 0);
    // No upright copy or other job file stays behind in the temporary folder.
    assert.deepEqual(readdirSync(tempFolder(profile)), []);
    await shot(app, 'image-convert-done');
  });

  test('Optimize Image keeps each format and the upright view of every picture', async () => {
    const inputs = Object.values(pictures);
    const outputs = inputs.map((input) => keepExtension(input, '-optimized'));
    await request('image-optimize', inputs);
    await waitForFiles(outputs, 'the optimized pictures');
    checkShown(outputs, [
      ...Array(PHOTOS).fill('JPEG 40x60'),
      'PNG 30x20',
      'JPEG 32x24',
      'PNG 1x1',
      'PNG 4000x10',
    ]);
    // The transparent corners of the PNG stay transparent.
    const corner = execFileSync(
      '/usr/bin/convert-im6.q16',
      [outputs[PHOTOS], '-format', '%[fx:p{0,0}.a]', 'info:'],
      { encoding: 'utf8' },
    );
    assert.equal(Number(corner), 0);
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
      what: 'the end of the run',
    });
    await shot(app, 'image-optimize-done');
  });

  test('Resize Image scales the pictures as they are shown with its stored method', async () => {
    await app.execute(
      'app',
      `localStorage.setItem('image-resize-config', JSON.stringify({
         resizeMethod: 'max-width', resizeMax: 20 }))`,
    );
    const inputs = Object.values(pictures);
    const outputs = inputs.map((input) => keepExtension(input, '-resized'));
    await request('image-resize', inputs);
    await waitForFiles(outputs, 'the resized pictures');
    // Only wider pictures shrink; the 1x1 stays as it is.
    checkShown(outputs, [
      ...Array(PHOTOS).fill('JPEG 20x30'),
      'PNG 20x13',
      'JPEG 20x15',
      'PNG 1x1',
      'PNG 20x1',
    ]);
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
      what: 'the end of the run',
    });
    await shot(app, 'image-resize-done');
  });

  test('Removing the originals removes each input only once its output is in place', async () => {
    const folder = join(profile.home, 'remove');
    mkdirSync(folder, { recursive: true });
    const good = join(folder, 'keep-the-png.jpg');
    orientedPhoto(good, 1, 20, 20);
    const broken = join(folder, 'broken.jpg');
    writeFileSync(broken, 'not a picture at all');
    const written = JSON.stringify({ selectedFormat: 'png', removeOriginal: true });
    await app.execute('app', `localStorage.setItem('image-convert-config', arguments[0])`, [
      written,
    ]);
    try {
      await request('image-convert', [good, broken]);
      // With the originals removed into their own folder the suffix is left out.
      const output = join(folder, 'keep-the-png.png');
      await waitForFiles([output], 'the converted picture');
      await waitFor(() => !existsSync(good), { what: 'the converted input to be removed' });
      assert.equal(asShown(output).format, 'PNG');
      // The run stores its options when it is over, the broken picture tried too: these options
      // are taken out only after that, or the next Convert Image would replace its inputs.
      await waitFor(
        () =>
          app.execute(
            'app',
            `return localStorage.getItem('image-convert-config') !== arguments[0]`,
            [written],
          ),
        { what: 'the image-convert run to store its options' },
      );
      assert.equal(readFileSync(broken, 'utf8'), 'not a picture at all');
      assert.ok(!existsSync(join(folder, 'broken.png')));
      // The original waits in the user's trash, as the file managers leave it.
      const trash = join(profile.data, 'Trash');
      assert.equal(asShown(join(trash, 'files', 'keep-the-png.jpg')).format, 'JPEG');
      assert.match(
        readFileSync(join(trash, 'info', 'keep-the-png.jpg.trashinfo'), 'utf8'),
        /^Path=.*keep-the-png\.jpg$/m,
      );
      // The log travels with bug reports: it tells the kind of each file, never which one.
      const log = profile.readLog();
      assert.match(log, /Input file: <file>\.jpg/);
      const told = [join(profile.home, 'in'), folder, 'keep-the-png', 'broken.jpg'];
      const names = Object.values(pictures).map((picture) => basename(picture));
      for (const text of [...told, ...names, 'a photo', 'upside down', 'café ünïcode']) {
        assert.ok(!log.includes(text), `the log names ${text}`);
      }
    } finally {
      await app.execute('app', `localStorage.removeItem('image-convert-config')`);
    }
  });

  test('Flip Image and Rotate Image turn photos as they are shown', async () => {
    const flipped = join(profile.home, 'in', 'turned left-flipped.jpg');
    await request('image-flip-horizontal', [pictures.turnedLeft]);
    await waitForFiles([flipped], 'the mirrored photo');
    assert.deepEqual(asShown(flipped), {
      format: 'JPEG',
      size: '40x60',
      quarters: ['blue', 'red', 'blue', 'blue'],
    });

    const rotated = join(profile.home, 'in', 'upside down-rotated.jpg');
    await request('image-rotate-90-ccw', [pictures.upsideDown]);
    await waitForFiles([rotated], 'the turned photo');
    // Turned left, the red top-left quarter lands at the bottom-left.
    assert.deepEqual(asShown(rotated), {
      format: 'JPEG',
      size: '60x40',
      quarters: ['blue', 'blue', 'red', 'blue'],
    });
  });

  test('Rotate Image keeps its options across a restart and replaces the input after success', async () => {
    const input = pictures.wide;
    await app.execute(
      'app',
      `localStorage.setItem('image-rotate-config', JSON.stringify({
         suffix: { enabled: true, value: '-rotated' }, outputFolder: 'Same folder', removeOriginal: true,
       }))`,
    );
    // Quit the way the program quits, so its page data is written out.
    await app.invoke('tray', 'plugin:process|exit', { code: 0 }).catch(() => undefined);
    await sleep(2000);
    await app.stop();
    await start();
    const before = statSync(input).mtimeMs;
    await request('image-rotate-90-cw', [input]);
    await waitFor(() => identify(input).size === '10x4000', {
      what: 'the input replaced by its turned picture',
      timeout: 120_000,
    });
    assert.ok(statSync(input).mtimeMs >= before);
    assert.ok(!existsSync(input.replace('.png', '-rotated.png')), 'no second file');
    // The picture it replaced is in the trash, never overwritten.
    assert.equal(identify(join(profile.data, 'Trash', 'files', 'wide.png')).size, '4000x10');
    await shot(app, 'image-rotate-done');
  });

  test('Flip Image mirrors by its preset, named with its suffix', async () => {
    await request('image-flip-horizontal', [pictures.cmyk]);
    const output = join(profile.home, 'in', 'café ünïcode-flipped.jpg');
    await waitForFiles([output], 'the flipped picture');
    assert.equal(identify(output).size, '32x24');
    await shot(app, 'image-flip-done');
  });

  test('Crop Image cuts where the box is drawn on a photo that lies on its side', async () => {
    await request('image-crop', [pictures.photo]);
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-crop-box]")'), {
      what: 'the crop box over the picture',
    });
    await sleep(500);
    // The south-east corner dragged to the middle of the picture: the box holds its upright
    // top-left quarter, the red one.
    await app.execute(
      'app',
      `const box = document.querySelector('[data-crop-box]').getBoundingClientRect();
       const handle = document.querySelector('[data-handle="se"]');
       const at = (type, x, y, target) =>
         target.dispatchEvent(new PointerEvent(type, { clientX: x, clientY: y, bubbles: true }));
       at('pointerdown', box.right, box.bottom, handle);
       at('pointermove', box.left + box.width / 2, box.top + box.height / 2, window);
       at('pointerup', box.left + box.width / 2, box.top + box.height / 2, window);`,
    );
    await sleep(300);
    await shot(app, 'image-crop-box');
    // The panel shown again (another tool, then Crop Image) keeps the box where it was drawn.
    const box = () =>
      app.execute(
        'app',
        `const box = document.querySelector('[data-crop-box]')?.getBoundingClientRect();
         return box ? [box.left, box.top, box.width, box.height].map(Math.round) : null;`,
      );
    const drawn = await box();
    await app.execute('app', `document.querySelector('[data-value="image-flip"]').click()`);
    await waitFor(async () => (await box()) === null, { what: 'another tool' });
    await app.execute('app', `document.querySelector('[data-value="image-crop"]').click()`);
    await waitFor(async () => (await box()) !== null, { what: 'the crop box shown again' });
    await sleep(500);
    assert.deepEqual(await box(), drawn);
    await shot(app, 'image-crop-box-shown-again');
    await app.execute('app', 'document.querySelector("[data-process]").click()');
    const output = join(profile.home, 'in', 'a photo-cropped.jpg');
    await waitForFiles([output], 'the cropped picture');
    assert.deepEqual(asShown(output), {
      format: 'JPEG',
      size: '20x30',
      quarters: ['red', 'red', 'red', 'red'],
    });
    assert.ok(identify(output).upright);
    await shot(app, 'image-crop-done');
  });

  test('SVG Convert writes PNG, ICO and PDF, and SVG Optimize makes a drawing smaller', async () => {
    const folder = join(profile.home, 'svg');
    mkdirSync(folder, { recursive: true });
    const drawing = join(folder, 'logo mark.svg');
    writeFileSync(
      drawing,
      `<?xml version="1.0" encoding="UTF-8"?>\n<!-- drawn by hand -->\n<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50" viewBox="0 0 100 50">\n  <g>\n    <rect x="0" y="0" width="100" height="50" fill="#ff0000" />\n    <circle cx="50" cy="25" r="20" fill="#0000ff" />\n  </g>\n</svg>\n`,
    );
    const show = async (tool) => {
      await app.execute('app', `document.querySelector('[data-tab-cell="image"]').click()`);
      await app.execute('app', `document.querySelector('nav [data-value="${tool}"]').click()`);
      await waitFor(
        () => app.execute('app', `return !!document.querySelector('[data-tool="${tool}"]')`),
        {
          what: tool,
        },
      );
      await sleep(300);
    };
    // The tool's own intake event, as the tab hands routed files over.
    const hand = (tool) =>
      app.execute('tray', `window.__FW__.emit('${tool}', { files: [${JSON.stringify(drawing)}] })`);
    const convertTo = async (options, output) => {
      const written = JSON.stringify(options);
      await app.execute('app', `localStorage.setItem('svg-convert-config', arguments[0])`, [
        written,
      ]);
      await hand('svg-convert');
      await waitForFiles([output], output);
      // The run stores its options as it ends: the next options go in after that.
      await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
        what: 'the end of the run',
      });
    };

    await show('svg-convert');
    const png = join(folder, 'logo mark-converted.png');
    await convertTo({ selectedFormat: 'png', scale: 2 }, png);
    assert.deepEqual(identify(png), { format: 'PNG', size: '200x100', upright: true });
    await shot(app, 'svg-convert-done');

    const ico = join(folder, 'logo mark-converted.ico');
    await convertTo({ selectedFormat: 'ico', icoSizes: [16, 256] }, ico);
    const icon = readFileSync(ico);
    assert.deepEqual(
      [icon.readUInt16LE(2), icon.readUInt16LE(4), icon[6], icon[22]],
      [1, 2, 16, 0],
    );

    const pdf = join(folder, 'logo mark-converted.pdf');
    await convertTo({ selectedFormat: 'pdf' }, pdf);
    const document = await PDFDocument.load(readFileSync(pdf));
    assert.equal(document.getPageCount(), 1);
    // Drawn as vectors at the drawing's own size: 100 x 50 pixels are 75 x 37.5 points.
    const { width, height } = document.getPage(0).getSize();
    assert.deepEqual([width, height], [75, 37.5]);

    await show('svg-optimize');
    await hand('svg-optimize');
    const optimized = join(folder, 'logo mark-optimized.svg');
    await waitForFiles([optimized], 'the optimized drawing');
    assert.ok(statSync(optimized).size < statSync(drawing).size);
    assert.match(readFileSync(optimized, 'utf8'), /^<svg/);
    await shot(app, 'svg-optimize-done');
  });

  test('"Show in finder" has the file manager show the outputs selected, in one window', async () => {
    const folder = join(profile.home, 'shown here');
    mkdirSync(folder, { recursive: true });
    const inputs = ['one.png', 'two 2.png'].map((name) => {
      const path = join(folder, name);
      magick('-size', '8x8', 'xc:blue', path);
      return path;
    });
    const outputs = inputs.map((input) => input.replace(/\.png$/, '-converted.webp'));
    await request('image-convert', inputs);
    await waitForFiles(outputs, 'the converted pictures');
    await waitFor(
      () => app.execute('app', 'return !!document.querySelector("[data-show-in-finder]")'),
      { what: '"Show in finder"' },
    );

    const shown = join(profile.root, 'shown.txt');
    const opened = join(profile.root, 'opened.txt');
    installFolderOpener(profile, opened);
    const fileManager = await startFakeFileManager(['--record', shown], {
      ...profile.env(),
      DBUS_SESSION_BUS_ADDRESS: bus.address,
    });
    try {
      await app.execute('app', 'document.querySelector("[data-show-in-finder]").click()');
      const [call] = await waitFor(() => recorded(shown).length > 0 && recorded(shown), {
        what: 'the file manager to be asked to show the outputs',
      });
      const [method, ...uris] = call.split(' ');
      assert.equal(method, 'ShowItems');
      // The outputs in the order they were finished, which the run does not fix.
      assert.deepEqual(uris.sort(), outputs.map((output) => pathToFileURL(output).href).sort());
      // The file manager's one window, not the folder opened beside it as well.
      await sleep(1_000);
      assert.deepEqual(recorded(opened), []);
      // The button stays for another press.
      assert.ok(
        await app.execute('app', 'return !!document.querySelector("[data-show-in-finder]")'),
      );
      // With no file manager on the bus the folder opens, without a selection.
      await fileManager.stop();
      await app.execute('app', 'document.querySelector("[data-show-in-finder]").click()');
      const [folderOpened] = await waitFor(() => recorded(opened).length > 0 && recorded(opened), {
        what: 'the output folder to be opened',
      });
      assert.equal(decodeURI(folderOpened.replace(/^file:\/\//, '')).replace(/\/$/, ''), folder);
    } finally {
      await fileManager.stop();
    }
  });

  const rowNames = () =>
    app.execute(
      'app',
      'return [...document.querySelectorAll("[data-file]")].map((row) => row.dataset.file)',
    );
  const busy = () =>
    app.execute(
      'app',
      'return document.querySelector("[data-process]")?.textContent === "Conversion in progress..."',
    );

  test('files routed while a run goes are kept and run after it', async () => {
    const folder = join(profile.home, 'queued');
    mkdirSync(folder, { recursive: true });
    // Pictures big enough that the first run is still going when the second request comes.
    const first = Array.from({ length: 6 }, (_, index) => {
      const path = join(folder, `noise ${index}.png`);
      magick('-size', '2400x2400', 'xc:', '+noise', 'Random', path);
      return path;
    });
    const later = join(folder, 'later.png');
    magick('-size', '16x16', 'xc:green', later);
    await app.execute(
      'app',
      `localStorage.setItem('image-convert-config', JSON.stringify({ selectedFormat: 'jpg' }))`,
    );
    try {
      await request('image-convert', first);
      await waitFor(busy, { what: 'the first run to be going' });
      await request('image-convert', [later]);
      const logged = () => (profile.readLog().match(/transform-media image-convert/g) ?? []).length;
      const before = logged();
      await waitFor(() => logged() > before || busy().then((going) => !going), {
        what: 'the second request to reach the tool',
      });
      // Taken while the run went on: not listed in it, not run as part of it. The rows and the
      // button are read in one go, so the second run starting in between cannot look like it.
      const seen = await app.execute(
        'app',
        `return {
          going: document.querySelector("[data-process]")?.textContent === "Conversion in progress...",
          rows: [...document.querySelectorAll("[data-file]")].map((row) => row.dataset.file),
        }`,
      );
      if (seen.going && seen.rows.some((row) => first.includes(row))) {
        assert.ok(!seen.rows.includes(later), 'listed into the run');
      }
      const outputs = [...first, later].map((input) => renamed(input, '-converted.jpg'));
      await waitForFiles(outputs, 'both runs');
      await waitFor(async () => (await rowNames()).includes(later), {
        what: 'the second run listed',
      });
      assert.equal(asShown(outputs.at(-1)).format, 'JPEG');
      // The run stores its options as it ends: the next test's options go in after that.
      await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
        what: 'the end of the second run',
      });
    } finally {
      await app.execute('app', `localStorage.removeItem('image-convert-config')`);
    }
  });

  test('an output whose original cannot be removed counts as made and is revealed', async (t) => {
    const folder = join(profile.home, 'kept');
    const out = join(profile.home, 'kept out');
    mkdirSync(folder, { recursive: true });
    mkdirSync(out, { recursive: true });
    const input = join(folder, 'stuck.jpg');
    orientedPhoto(input, 1, 20, 20);
    // An immutable file: not even the owner of everything can remove it.
    if (spawnSync('chattr', ['+i', input]).status !== 0) {
      t.skip('this file system keeps no immutable flag');
      return;
    }
    await app.execute(
      'app',
      `localStorage.setItem('image-convert-config', JSON.stringify({
         selectedFormat: 'png', removeOriginal: true, outputFolder: ${JSON.stringify(out)} }))`,
    );
    const shown = join(profile.root, 'kept-shown.txt');
    const fileManager = await startFakeFileManager(['--record', shown], {
      ...profile.env(),
      DBUS_SESSION_BUS_ADDRESS: bus.address,
    });
    try {
      await request('image-convert', [input]);
      const output = join(out, 'stuck-converted.png');
      await waitForFiles([output], 'the converted picture');
      await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
        what: 'the end of the run',
      });
      assert.ok(existsSync(input), 'the original is still there');
      const row = await app.execute(
        'app',
        `const row = document.querySelector('[data-file]');
         return { note: row?.querySelector('[data-note]')?.textContent ?? null,
                  failed: row?.querySelector('[data-failed]') !== null,
                  made: row?.querySelector('[data-new-size]') !== null };`,
      );
      assert.match(row.note, /^The original could not be removed: /);
      assert.deepEqual([row.failed, row.made], [false, true]);
      assert.match(profile.readLog(), /Failed to remove original file <file>\.jpg: /);
      // The output-folder menu shows the stored folder the files went to.
      const folderMenu = () =>
        app.execute(
          'app',
          `const menu = [...document.querySelectorAll('select')].find((select) =>
             [...select.options].some((option) => option.textContent === 'Same folder'));
           return menu && { shown: menu.selectedOptions[0]?.textContent ?? null,
                            choices: [...menu.options].map((option) => option.textContent) };`,
        );
      assert.equal((await folderMenu()).shown, `...${out.slice(-20)}`);
      await shot(app, 'image-convert-kept-original');
      await app.execute('app', 'document.querySelector("[data-show-in-finder]").click()');
      const [call] = await waitFor(() => recorded(shown).length > 0 && recorded(shown), {
        what: 'the file manager to be asked to show the output',
      });
      assert.equal(call, `ShowItems ${pathToFileURL(output).href}`);
      // A Reset brings the options back to their defaults: the menu shows the folder the files
      // go to now, and the stored folder is no choice any more.
      await app.execute('app', 'document.querySelector("[data-reset]").click()');
      await waitFor(() => app.execute('app', 'return !document.querySelector("[data-file]")'), {
        what: 'the list to empty',
      });
      const reset = await waitFor(() => folderMenu(), { what: 'the output-folder menu' });
      assert.equal(reset.shown, 'Same folder');
      assert.ok(!reset.choices.some((choice) => choice.startsWith('...')), reset.choices.join());
      await shot(app, 'image-convert-reset-folder');
    } finally {
      spawnSync('chattr', ['-i', input]);
      await fileManager.stop();
      await app.execute('app', `localStorage.removeItem('image-convert-config')`);
    }
  });

  test('a HEIC and a JPEG turned a quarter convert upright to JPEG and WebP', async () => {
    const folder = join(profile.home, 'turned');
    mkdirSync(folder, { recursive: true });
    // Stored 64x48, red with a blue top-left quarter, orientation 6: seen 48x64 with the blue
    // quarter at the top right.
    const heic = join(folder, 'phone.heic');
    execFileSync(testFixture('picture_fixture'), ['heic', heic, '64', '48', '6']);
    // A JPEG whose size jpegtran turns whole (no WebP run goes through a page decode).
    const jpeg = join(folder, 'camera.jpg');
    orientedPhoto(jpeg, 6, 48, 64);
    try {
      for (const format of ['jpg', 'webp']) {
        await app.execute(
          'app',
          `localStorage.setItem('image-convert-config', JSON.stringify({ selectedFormat: '${format}' }))`,
        );
        const inputs = format === 'jpg' ? [heic] : [heic, jpeg];
        const outputs = inputs.map((input) => renamed(input, `-converted.${format}`));
        await request('image-convert', inputs);
        await waitForFiles(outputs, `the ${format} outputs`);
        await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
          what: 'the end of the run',
        });
        assert.deepEqual(asShown(outputs[0]), {
          format: format === 'jpg' ? 'JPEG' : 'WEBP',
          size: '48x64',
          quarters: ['red', 'blue', 'red', 'red'],
        });
        if (format === 'webp') {
          assert.deepEqual(asShown(outputs[1]), {
            format: 'WEBP',
            size: '48x64',
            quarters: UPRIGHT,
          });
        }
      }
      assert.match(profile.readLog(), /Turned the picture upright without a new encoding/);
    } finally {
      await app.execute('app', `localStorage.removeItem('image-convert-config')`);
    }
  });

  test('Resize Image does not run on a picture whose size cannot be read', async () => {
    const folder = join(profile.home, 'unreadable');
    mkdirSync(folder, { recursive: true });
    const broken = join(folder, 'broken.heic');
    writeFileSync(broken, 'no picture in here');
    await app.execute(
      'app',
      `localStorage.setItem('image-resize-config', JSON.stringify({ resizeMethod: 'max-width' }))`,
    );
    try {
      await request('image-resize', [broken]);
      await waitFor(async () => (await rowNames()).includes(broken), { what: 'the file listed' });
      const disabled = await app.execute(
        'app',
        `return document.querySelector('[data-process]')?.disabled ?? null`,
      );
      await shot(app, 'image-resize-unreadable');
      assert.equal(disabled, true);
      await sleep(1500);
      assert.ok(!existsSync(join(folder, 'broken-resized.heic')), 'a run started');
      const text = await app.execute(
        'app',
        'return document.querySelector(".file-list").textContent',
      );
      assert.match(text, /broken\.heic cannot be resized: its size cannot be read\. /);
    } finally {
      await app.execute('app', `localStorage.removeItem('image-resize-config')`);
    }
  });
});
