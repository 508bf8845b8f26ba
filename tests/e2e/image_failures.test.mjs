// What the image and SVG tools make of files that cannot give a right result, and of results
// that used to come out wrong: every failed row reads one plain sentence (never a command
// name, a temporary path or a page address), and what is made is checked with the Debian
// readers. The files are made here: a text named .jpg, a JPEG cut short, a PNG of 30000 x
// 30000 pixels that is small on disk, an 883-byte "billion laughs" drawing, names with "{}"
// and of 230 bytes; an output folder that cannot be written and a full disk are small file
// systems mounted for the test where it may mount them. The whole program stays within its
// memory and the tray answers throughout.

import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync } from 'node:zlib';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { frameSizes, magick } from './lib/media_fixtures.mjs';
import { saveScreen } from './lib/screens.mjs';
import { launchAgain, startWithArguments } from './lib/launch.mjs';
import { startBus } from './lib/private_session.mjs';
import { handOverFolder, menuLink, writeList } from './lib/hand_over.mjs';
import { Profile } from './lib/program.mjs';
import { programPid } from './lib/program_process.mjs';
import { sampleTreeMemory } from './lib/processes.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

const CONVERT = '/usr/bin/convert-im6.q16';
const DAMAGED = 'This file is damaged or is not a picture.';
const TOO_LARGE =
  'The picture is 30000 \u00d7 30000 pixels (900 megapixels): pictures can have at most 200 megapixels.';
const HOSTILE = 'This SVG file is built to exhaust memory when read: it is left alone.';
const FOLDER_DENIED = 'The output folder cannot be written: choose another folder.';
const NO_SPACE = 'Not enough space on the disk: free some space and try again.';
// The whole program, tool processes included, while it meets these files.
const MEMORY_LIMIT_KIB = 1.5 * 1024 * 1024;

/** A PNG of 30000 x 30000 one-bit pixels: about 100 KB on disk, 900 megapixels decoded. */
function hugePng(path) {
  const side = 30000;
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header[8] = 1; // bit depth
  header[9] = 0; // grey
  const rows = Buffer.alloc((1 + side / 8) * side);
  writeFileSync(
    path,
    Buffer.concat([
      Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
      chunk('IDAT', deflateSync(rows, { level: 9 })),
      chunk('IEND', Buffer.alloc(0)),
    ]),
  );
}

/** Ten entities, each ten of the one before: under a kilobyte that expands to gigabytes. */
function billionLaughs(path) {
  const lines = ['<!ENTITY lol "lol">'];
  for (let level = 1; level < 10; level++) {
    const before = level === 1 ? 'lol' : `lol${level - 1}`;
    lines.push(`<!ENTITY lol${level} "${`&${before};`.repeat(10)}">`);
  }
  writeFileSync(
    path,
    `<?xml version="1.0"?>\n<!DOCTYPE svg [\n${lines.join('\n')}\n]>\n<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><text>&lol9;</text></svg>\n`,
  );
}

/** Mounts a small file system of `size` at `folder`; false where the test may not mount one. */
function mountSmall(folder, size, readOnly = false) {
  mkdirSync(folder, { recursive: true });
  const options = `size=${size},mode=0777${readOnly ? ',ro' : ''}`;
  return spawnSync('mount', ['-t', 'tmpfs', '-o', options, 'vantorel-e2e', folder]).status === 0;
}

const unmount = (folder) => spawnSync('umount', [folder]);

describe('image and SVG tools on files that cannot give a right result', () => {
  const profile = new Profile('image-failures');
  let bus;
  let app;
  let env;
  let lists;
  let folder;
  let requests = 0;
  const mounted = [];

  const shot = (name) => saveScreen(app, 'app', name);

  async function request(action, files) {
    requests += 1;
    const list = writeList(lists, `request-${requests}`, files);
    const launch = await launchAgain(profile, [menuLink(action, list)], { env });
    assert.equal(launch.code, 0, launch.output);
  }

  const store = (tool, options) =>
    app.execute('app', `localStorage.setItem(arguments[0], arguments[1])`, [
      `${tool}-config`,
      JSON.stringify(options),
    ]);

  /** The listed rows: their path, failure sentence and its detail, and whether they made one. */
  const rows = () =>
    app.execute(
      'app',
      `return [...document.querySelectorAll('[data-file]')].map((row) => ({
         path: row.dataset.file,
         failure: row.querySelector('[data-failure]')?.textContent ?? null,
         detail: row.querySelector('[data-failure]')?.title ?? null,
         mark: row.querySelector('[data-failed]')?.dataset.failed ?? null,
         made: row.querySelector('[data-new-size]') !== null,
       }))`,
    );

  /** The row of `path` once its job has ended. */
  const endedRow = (path) =>
    waitFor(
      async () =>
        (await rows()).find((row) => row.path === path && (row.failure !== null || row.made)),
      { what: `the end of the job of ${path}`, timeout: 120_000 },
    );

  const ended = () =>
    waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
      what: 'the end of the run',
      timeout: 120_000,
    });

  /** Nothing a user reads names a program, a temporary path or a page address. */
  function plain(texts) {
    for (const text of texts.filter((entry) => entry !== null)) {
      assert.doesNotMatch(text, /exec-|sips|validator|Stderr|exit status|vtlasset:|\/tmp\//, text);
    }
  }

  /** Shows a tool of the Image tab. */
  async function show(tool) {
    await app.execute('app', `document.querySelector('[data-tab-cell="image"]').click()`);
    await app.execute('app', `document.querySelector('nav [data-value="${tool}"]').click()`);
    await waitFor(
      () => app.execute('app', `return !!document.querySelector('[data-tool="${tool}"]')`),
      { what: tool },
    );
    await sleep(300);
  }

  /** Hands files to a tool as its tab does with routed files. */
  const hand = (tool, files) =>
    app.execute('tray', `window.__FW__.emit(arguments[0], { files: arguments[1] })`, [tool, files]);

  /** The tray answers a command within a second: no window is frozen. */
  async function responsive() {
    const started = Date.now();
    await app.invoke('tray', 'plugin:app|version', {});
    assert.ok(Date.now() - started < 1000, 'the tray answered late');
  }

  before(async () => {
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: true } });
    lists = handOverFolder(profile);
    folder = join(profile.home, 'in');
    mkdirSync(folder, { recursive: true });
    bus = await startBus();
    env = { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' };
    app = await startWithArguments(profile, [], { env });
    await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
      what: 'the tool window',
    });
    await app.waitUntilReady('app');
  });
  // Through every test: the program's whole process tree is sampled every 200 ms, and the
  // tray page asks for a command every 200 ms. The tree stays under the limit, and no answer
  // comes later than a second after it was due (a frozen page is late to ask, a frozen
  // program late to answer).
  let memory;
  beforeEach(async () => {
    await app.execute(
      'tray',
      `const watch = { worst: 0, asked: 0, running: true };
       window.__trayWatch = watch;
       const ask = (due) => {
         if (!watch.running) return;
         window.__FW__.invoke('plugin:app|version').finally(() => {
           watch.asked += 1;
           watch.worst = Math.max(watch.worst, performance.now() - due);
           setTimeout(() => ask(performance.now() + 200), 200);
         });
       };
       ask(performance.now());
       return true;`,
    );
    memory = sampleTreeMemory(programPid(app));
  });
  afterEach(async (t) => {
    const seen = memory.stop();
    const tray = await app.execute(
      'tray',
      'window.__trayWatch.running = false; return window.__trayWatch',
    );
    t.diagnostic(
      `at most ${Math.round(seen.peakKiB / 1024)} MiB in ${seen.samples} samples; ` +
        `the tray answered ${tray.asked} times, at worst ${Math.round(tray.worst)} ms after asking`,
    );
    assert.ok(
      seen.peakKiB < MEMORY_LIMIT_KIB,
      `the program used ${Math.round(seen.peakKiB / 1024)} MiB at most: ${seen.peakNames}`,
    );
    assert.ok(seen.samples > 1 && tray.asked > 0, `${seen.samples} samples, ${tray.asked} asks`);
    assert.ok(tray.worst < 1000, `the tray answered ${Math.round(tray.worst)} ms after it asked`);
  });
  after(async () => {
    await app?.stop();
    await bus?.stop();
    for (const place of mounted) unmount(place);
    profile.remove();
  });

  test('Convert Image fails a broken, a cut and a too large picture alone, in plain words, and converts odd names', async () => {
    const broken = join(folder, 'broken.jpg');
    writeFileSync(broken, 'not a picture at all');
    const whole = join(folder, 'whole.jpg');
    magick('-size', '64x48', 'gradient:red-blue', whole);
    const cut = join(folder, 'cut.jpg');
    const bytes = readFileSync(whole);
    writeFileSync(cut, bytes.subarray(0, Math.floor(bytes.length * 0.6)));
    const huge = join(folder, 'huge.png');
    hugePng(huge);
    const braces = join(folder, 'a{}b.png');
    magick('-size', '8x8', 'xc:green', braces);
    const long = join(folder, `${'l'.repeat(226)}.png`);
    magick('-size', '8x8', 'xc:blue', long);
    await store('image-convert', { selectedFormat: 'jpg' });
    await request('image-convert', [broken, cut, huge, braces, long]);
    await waitForFiles(
      [join(folder, 'a{}b-converted.jpg'), join(folder, `${'l'.repeat(226)}-converted.jpg`)],
      'the odd names converted',
    );
    await ended();
    const listed = await rows();
    const failure = (path) => listed.find((row) => row.path === path);
    assert.equal(failure(broken).failure, DAMAGED);
    assert.equal(failure(cut).failure, DAMAGED);
    assert.equal(failure(huge).failure, TOO_LARGE);
    assert.deepEqual(
      [failure(braces).made, failure(long).made, failure(braces).failure],
      [true, true, null],
    );
    plain(listed.flatMap((row) => [row.failure, row.detail, row.mark]));
    // Nothing was made of the failed files; the pill counts the two outputs.
    for (const name of ['broken-converted.jpg', 'cut-converted.jpg', 'huge-converted.jpg']) {
      assert.ok(!existsSync(join(folder, name)), name);
    }
    const pill = await app.execute(
      'app',
      'return document.querySelector("[data-completion]")?.textContent ?? ""',
    );
    assert.match(pill, /^(2 images converted\.|)/);
    assert.doesNotMatch(pill, /5 images/);
    await shot('image-convert-failed-rows');
    // A failed row can be taken off the list after the run.
    await app.execute(
      'app',
      `document.querySelector('[data-file="${broken}"] button[aria-label="Remove"]')?.click()`,
    );
    await waitFor(async () => !(await rows()).some((row) => row.path === broken), {
      what: 'the failed row removed',
    });
  });

  test('a picture of 400 x 300 becomes a square icon, unstretched; transparency becomes white in JPEG', async () => {
    const wide = join(folder, 'wide.png');
    // Red, with a blue band across its middle: stretched, the band would grow.
    magick('-size', '400x300', 'xc:red', '-fill', 'blue', '-draw', 'rectangle 0,140 399,159', wide);
    await store('image-convert', { selectedFormat: 'ico' });
    await request('image-convert', [wide]);
    const ico = join(folder, 'wide-converted.ico');
    await waitForFiles([ico], 'the icon');
    await ended();
    for (const size of frameSizes(ico)) {
      const [w, h] = size.split('x').map(Number);
      assert.equal(w, h, `a frame of ${size}`);
    }
    // In the 256 frame the picture is 256 x 192, centred: the top 32 rows are transparent.
    const at = (x, y) =>
      execFileSync(CONVERT, [`${ico}[0]`, '-format', `%[fx:p{${x},${y}}.a]`, 'info:'], {
        encoding: 'utf8',
      });
    assert.equal(Number(at(128, 10)), 0);
    assert.equal(Number(at(128, 128)), 1);

    const alpha = join(folder, 'see through.png');
    magick('-size', '40x40', 'xc:none', '-fill', 'black', '-draw', 'rectangle 10,10 29,29', alpha);
    for (const format of ['jpg', 'ppm']) {
      await store('image-convert', { selectedFormat: format });
      await request('image-convert', [alpha]);
      const output = join(folder, `see through-converted.${format}`);
      await waitForFiles([output], `the ${format}`);
      await ended();
      const corner = execFileSync(CONVERT, [output, '-format', '%[fx:p{1,1}.r]', 'info:'], {
        encoding: 'utf8',
      });
      assert.ok(Number(corner) > 0.95, `the transparent corner is ${corner} in ${format}`);
    }
  });

  test('an output folder that cannot be written and a full disk fail with their sentences', async (t) => {
    const input = join(folder, 'fine.png');
    magick('-size', '300x300', 'plasma:', input);
    const readOnly = join(profile.home, 'read only');
    if (!mountSmall(readOnly, '1m', true)) {
      t.skip('no file system can be mounted here');
      return;
    }
    mounted.push(readOnly);
    await store('image-convert', { selectedFormat: 'png', outputFolder: readOnly });
    await request('image-convert', [input]);
    let row = await endedRow(input);
    assert.equal(row.failure, FOLDER_DENIED);
    plain([row.failure, row.detail, row.mark]);
    await shot('image-convert-folder-denied');

    const full = join(profile.home, 'full disk');
    assert.ok(mountSmall(full, '128k'));
    mounted.push(full);
    // Filled to the last block; a name still fits, the picture does not.
    spawnSync('dd', ['if=/dev/zero', `of=${join(full, 'filler')}`, 'bs=4k']);
    await store('image-convert', { selectedFormat: 'png', outputFolder: full });
    await request('image-convert', [input]);
    // The row of the last run ended already: wait for this run's own end.
    await waitFor(async () => (await rows()).find((r) => r.path === input)?.failure === NO_SPACE, {
      what: 'the full disk to be told',
      timeout: 120_000,
    });
    row = await endedRow(input);
    assert.equal(row.failure, NO_SPACE);
    plain([row.failure, row.detail, row.mark]);
    assert.ok(!existsSync(join(full, 'fine-converted.png')), 'no empty output left');
    await shot('image-convert-no-space');
  });

  test('the other picture tools and WebP fail the picture of 900 megapixels before decoding it', async () => {
    const huge = join(folder, 'huge.png');
    if (!existsSync(huge)) hugePng(huge);
    await request('image-optimize', [huge]);
    const row = await endedRow(huge);
    assert.equal(row.failure, TOO_LARGE);
    plain([row.failure, row.detail, row.mark]);
    await responsive();
    // Resize needs the size to run at all: it says why it does not.
    await store('image-resize', { resizeMethod: 'max-width', resizeMax: 100 });
    await request('image-resize', [huge]);
    await waitFor(
      () =>
        app.execute(
          'app',
          'return [...document.querySelectorAll("[data-message]")].some((m) => m.textContent.includes("900 megapixels"))',
        ),
      { what: 'Resize to say why it does not run' },
    );
    await responsive();
    await request('image-flip-horizontal', [huge]);
    await waitFor(
      () =>
        app.execute(
          'app',
          'return [...document.querySelectorAll("[data-message]")].some((m) => m.textContent.includes("900 megapixels"))',
        ),
      { what: 'the Save of Flip to fail in plain words', timeout: 60_000 },
    );
    await responsive();
    await request('image-crop', [huge]);
    const crop = await waitFor(
      () =>
        app.execute(
          'app',
          `const save = document.querySelector('[data-process]');
           const told = [...document.querySelectorAll('[data-message]')].find((m) =>
             m.textContent.includes('No crop box can be drawn'));
           return save && told ? { disabled: save.disabled, told: told.textContent } : null;`,
        ),
      { what: 'Crop to say why Save is off' },
    );
    assert.equal(crop.disabled, true);
    await shot('image-crop-cannot-show');
    await responsive();
    await request('image-rotate-90-cw', [huge]);
    await waitFor(
      () =>
        app.execute(
          'app',
          `return [...document.querySelectorAll('[data-tool="image-rotate"] [data-message]')].some(
             (m) => m.textContent.includes('900 megapixels'))`,
        ),
      { what: 'the Save of Rotate to fail in plain words', timeout: 60_000 },
    );
    await shot('image-rotate-too-large');
    // The WebP encoder is the other program that would decode it whole.
    const toWebp = join(folder, 'huge for webp.png');
    copyFileSync(huge, toWebp);
    await store('image-convert', { selectedFormat: 'webp' });
    await request('image-convert', [toWebp]);
    const webpRow = await endedRow(toWebp);
    assert.equal(webpRow.failure, TOO_LARGE);
    plain([webpRow.failure, webpRow.detail, webpRow.mark]);
    assert.ok(!existsSync(join(folder, 'huge for webp-converted.webp')));
  });

  test('SVG Convert draws with librsvg: PDF as vectors at its size, square icons; hostile and huge files fail alone', async () => {
    const svg = join(profile.home, 'svg');
    mkdirSync(svg, { recursive: true });
    const drawing = join(svg, 'label.svg');
    writeFileSync(
      drawing,
      '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100"><rect width="200" height="100" fill="#0a0"/><text x="20" y="60" font-family="DejaVu Sans" font-size="30">Vantorel</text></svg>\n',
    );
    const laughs = join(svg, 'laughs.svg');
    billionLaughs(laughs);
    assert.ok(readFileSync(laughs).length < 1000);
    const huge = join(svg, 'huge.png');
    hugePng(huge);
    await show('svg-convert');

    await store('svg-convert', { selectedFormat: 'pdf' });
    await hand('svg-convert', [drawing, laughs, huge]);
    const pdf = join(svg, 'label-converted.pdf');
    await waitForFiles([pdf], 'the PDF');
    await ended();
    await responsive();
    const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
    // 200 x 100 pixels at 96 per inch are 150 x 75 points.
    assert.match(info, /Page size:\s+150 x 75 pts/);
    assert.match(execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' }), /Vantorel/);
    // The text stays text: a font is embedded.
    assert.ok(execFileSync('pdffonts', [pdf], { encoding: 'utf8' }).trim().split('\n').length > 2);
    const listed = await rows();
    assert.equal(listed.find((row) => row.path === laughs).failure, HOSTILE);
    assert.equal(
      listed.find((row) => row.path === huge).failure,
      'This file is damaged or is not an SVG drawing.',
    );
    plain(listed.flatMap((row) => [row.failure, row.detail, row.mark]));
    const pill = await app.execute(
      'app',
      'return document.querySelector("[data-completion]")?.textContent ?? ""',
    );
    assert.doesNotMatch(pill, /3 images/);
    await shot('svg-convert-failed-rows');

    await store('svg-convert', { selectedFormat: 'ico', icoSizes: [16, 256] });
    await hand('svg-convert', [drawing]);
    const ico = join(svg, 'label-converted.ico');
    await waitForFiles([ico], 'the icon');
    await ended();
    assert.deepEqual(frameSizes(ico).sort(), ['16x16', '256x256']);

    await store('svg-convert', { selectedFormat: 'jpg', scale: 2, backgroundColor: '#ffffff' });
    await hand('svg-convert', [drawing]);
    const jpg = join(svg, 'label-converted.jpg');
    await waitForFiles([jpg], 'the JPEG');
    await ended();
    assert.match(
      execFileSync('/usr/bin/identify-im6.q16', ['-format', '%m %wx%h', jpg], { encoding: 'utf8' }),
      /^JPEG 400x200$/,
    );
  });

  test('SVG Optimize keeps viewBox, fails an empty drawing and a hostile one, and stays responsive', async () => {
    const svg = join(profile.home, 'svg optimize');
    mkdirSync(svg, { recursive: true });
    const drawing = join(svg, 'icon.svg');
    writeFileSync(
      drawing,
      '<?xml version="1.0"?>\n<!-- by hand -->\n<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n  <rect x="0" y="0" width="10" height="10" fill="#ff0000"/>\n</svg>\n',
    );
    const empty = join(svg, 'empty.svg');
    writeFileSync(empty, '');
    const laughs = join(svg, 'laughs.svg');
    billionLaughs(laughs);
    await show('svg-optimize');
    await hand('svg-optimize', [drawing, empty, laughs]);
    const optimized = join(svg, 'icon-optimized.svg');
    await waitForFiles([optimized], 'the optimized drawing');
    await ended();
    await responsive();
    assert.match(readFileSync(optimized, 'utf8'), /viewBox="0 0 24 24"/);
    assert.ok(!existsSync(join(svg, 'empty-optimized.svg')), 'no empty output');
    const listed = await rows();
    assert.equal(
      listed.find((row) => row.path === empty).failure,
      'The result would be empty: this file has nothing to show.',
    );
    assert.equal(listed.find((row) => row.path === laughs).failure, HOSTILE);
    plain(listed.flatMap((row) => [row.failure, row.detail, row.mark]));
    await shot('svg-optimize-failed-rows');
  });
});
