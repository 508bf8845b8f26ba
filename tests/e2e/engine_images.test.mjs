// The image engine and its unique output names with the real Debian tools, called from the tool
// window's page: formats and sizes as identify reads them, orientation, the pngquant retry,
// icons, the fallback converter, hostile names, parallel jobs and in-place replacement.

import assert from 'node:assert/strict';
import {
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  renameSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { call, callLong, startEngine, tempFolder } from './lib/engine_page.mjs';
import { avif, frameSizes, identify, jpegWithOrientation6, magick } from './lib/media_fixtures.mjs';

const options = (extra = {}) => ({
  suffix: { enabled: true, value: '-converted' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  resize: false,
  resizeMethod: 'max-width',
  resizeMax: 0,
  ...extra,
});

describe('image engine', () => {
  let profile;
  let app;
  let folder;

  before(async () => {
    ({ profile, app } = await startEngine('engine-images'));
    folder = join(profile.home, 'Pictures');
    mkdirSync(folder, { recursive: true });
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const file = (name) => join(folder, name);

  test('converts between the formats, sizes kept, upright where EXIF says so', async () => {
    magick('-size', '40x20', 'gradient:red-blue', file('photo.jpg'));
    magick('-size', '40x20', 'gradient:green-white', file('drawing.png'));
    magick('-size', '40x20', 'xc:orange', file('web.webp'));
    magick('-size', '40x20', 'xc:purple', file('phone.heic'));
    avif(file('still.avif'));
    jpegWithOrientation6(file('turned.jpg'), 40, 20);
    const turnedBytes = readFileSync(file('turned.jpg'));

    const cases = [
      ['image.convertToWebP', 'photo.jpg', {}, 'photo-converted.webp', ['WEBP', 40, 20]],
      ['image.convertToWebP', 'turned.jpg', {}, 'turned-converted.webp', ['WEBP', 20, 40]],
      [
        'image.convertImageTo',
        'turned.jpg',
        { format: 'png' },
        'turned-converted.png',
        ['PNG', 20, 40],
      ],
      [
        'image.convertImageTo',
        'drawing.png',
        { format: 'jpg' },
        'drawing-converted.jpg',
        ['JPEG', 40, 20],
      ],
      ['image.convertImageTo', 'web.webp', { format: 'png' }, 'web-converted.png', ['PNG', 40, 20]],
      [
        'image.convertImageTo',
        'still.avif',
        { format: 'png' },
        'still-converted.png',
        ['PNG', 40, 20],
      ],
      [
        'image.convertImageTo',
        'phone.heic',
        { format: 'jpeg' },
        'phone-converted.jpeg',
        ['JPEG', 40, 20],
      ],
      [
        'image.convertImageTo',
        'drawing.png',
        { format: 'heic' },
        'drawing-converted.heic',
        ['HEIC', 40, 20],
      ],
      [
        'image.convertImageTo',
        'photo.jpg',
        { format: 'png', resize: true, resizeMethod: 'max-width', resizeMax: 10 },
        'photo-converted.png',
        ['PNG', 10, 5],
      ],
    ];
    for (const [fn, input, extra, output, expected] of cases) {
      const answer = await call(app, fn, file(input), options(extra));
      assert.deepEqual(
        answer.ok?.newPath,
        file(output),
        `${fn} ${input}: ${JSON.stringify(answer)}`,
      );
      assert.equal(answer.ok.newSize, statSync(file(output)).size);
      assert.deepEqual(identify(file(output)), expected, `${input} -> ${output}`);
    }
    assert.deepEqual(readFileSync(file('turned.jpg')), turnedBytes);
  });

  test('writes an icon with its six sizes, resize options ignored', async () => {
    magick('-size', '300x300', 'xc:teal', file('logo.png'));
    const answer = await call(
      app,
      'image.convertImageTo',
      file('logo.png'),
      options({ format: 'ico', resize: true, resizeMax: 8 }),
    );
    assert.equal(answer.ok?.newPath, file('logo-converted.ico'), JSON.stringify(answer));
    assert.deepEqual(frameSizes(file('logo-converted.ico')), [
      '256x256',
      '128x128',
      '64x64',
      '48x48',
      '32x32',
      '16x16',
    ]);
  });

  test('a JPEG cut short fails instead of converting to a partly grey picture', async () => {
    // Under a HEIC name: ImageMagick only warns, and the fallback would read what is there.
    magick('-size', '640x480', 'plasma:', '-quality', '95', file('full.jpg'));
    writeFileSync(file('cut.heic'), readFileSync(file('full.jpg')).subarray(0, 20000));
    const answer = await call(
      app,
      'image.convertImageTo',
      file('cut.heic'),
      options({ format: 'jpg' }),
    );
    assert.match(answer.err ?? '', /ends before its picture does/, JSON.stringify(answer));
    assert.ok(!existsSync(file('cut-converted.jpg')));
    assert.ok(readdirSync(folder).includes('cut.heic'));
  });

  test('lowers the PNG quality while pngquant answers exit status 99', async () => {
    // A smooth fractal reaches 80 only with more colours than a palette holds; colour noise
    // reaches no quality at all.
    magick('-seed', '1', '-size', '256x256', 'plasma:fractal', '-blur', '0x1', file('fractal.png'));
    magick(
      '-size',
      '256x256',
      'xc:',
      '+noise',
      'Random',
      '-channel',
      'RGB',
      '-separate',
      '-combine',
      file('noise.png'),
    );
    const noise = readFileSync(file('noise.png'));
    const fractal = await callLong(
      app,
      'image.optimizeImage',
      file('fractal.png'),
      options({ quality: 80 }),
    );
    assert.equal(fractal.ok?.newPath, file('fractal-converted.png'), JSON.stringify(fractal));
    assert.deepEqual(identify(fractal.ok.newPath), ['PNG', 256, 256]);
    assert.match(profile.readLog(), /Reducing quality to 75 and retrying/);
    const failed = await callLong(
      app,
      'image.optimizeImage',
      file('noise.png'),
      options({ quality: 80 }),
    );
    assert.equal(
      failed.err,
      'Failed to optimize image: Error: PNG optimization failed after multiple attempts',
    );
    assert.match(profile.readLog(), /Optimizing PNG with quality: 5\b/);
    assert.deepEqual(readFileSync(file('noise.png')), noise);
    assert.ok(!readdirSync(folder).includes('noise-converted.png'));
  });

  test('takes names with "%" and a leading "-" as they are', async () => {
    // ImageMagick itself reads "%d" in an output name: the fixtures are renamed afterwards.
    magick('-size', '30x10', 'xc:red', file('percent.jpg'));
    renameSync(file('percent.jpg'), file('50% off%d.jpg'));
    magick('-size', '30x10', 'xc:blue', file('dash.png'));
    renameSync(file('dash.png'), file('-dash.png'));
    const percent = await call(
      app,
      'image.convertImageTo',
      file('50% off%d.jpg'),
      options({ format: 'png' }),
    );
    assert.equal(percent.ok?.newPath, file('50% off%d-converted.png'), JSON.stringify(percent));
    assert.deepEqual(identify(file('50% off%d-converted.png')), ['PNG', 30, 10]);
    const dash = await call(
      app,
      'image.optimizeImage',
      file('-dash.png'),
      options({ quality: 90 }),
    );
    assert.equal(dash.ok?.newPath, file('-dash-converted.png'), JSON.stringify(dash));
    const webp = await call(app, 'image.convertToWebP', file('-dash.png'), options());
    assert.deepEqual(identify(webp.ok.newPath), ['WEBP', 30, 10]);
  });

  test('gives 16 parallel jobs of one input name 16 distinct outputs in one folder', async () => {
    const out = join(profile.home, 'Parallel');
    mkdirSync(out);
    const inputs = Array.from({ length: 16 }, (_, i) => {
      const dir = join(profile.home, 'in', String(i));
      mkdirSync(dir, { recursive: true });
      magick('-size', '20x20', `xc:rgb(${i * 10},0,0)`, join(dir, 'same.jpg'));
      return join(dir, 'same.jpg');
    });
    const answers = await app.executeAsync(
      'app',
      `const [inputs, folder, done] = arguments;
       const engine = window.__vantorelEngine;
       Promise.all(inputs.map((input, i) => (i % 2 ? engine.image.convertToWebP : engine.image.convertImageTo)(input, {
         suffix: { enabled: false, value: '' }, outputFolder: folder, removeOriginal: false,
         resize: false, resizeMethod: 'max-width', resizeMax: 0, format: 'webp' })))
         .then((all) => done(all.map((r) => r.newPath)), (err) => done(String(err)));`,
      [inputs, out],
    );
    assert.ok(Array.isArray(answers), answers);
    assert.equal(new Set(answers).size, 16, JSON.stringify(answers));
    assert.equal(readdirSync(out).length, 16);
    for (const name of readdirSync(out)) assert.equal(identify(join(out, name))[0], 'WEBP');
  });

  test('replaces the input in place when optimizing with removal, and never loses it on failure', async () => {
    magick(
      '-size',
      '200x200',
      'gradient:red-blue',
      '-define',
      'png:compression-level=0',
      file('big.png'),
    );
    const original = readFileSync(file('big.png'));
    const failed = [
      ['quality 0', options({ quality: 0, removeOriginal: true })],
      [
        'an output folder outside the scope',
        options({ quality: 80, removeOriginal: true, outputFolder: '/etc/vantorel-out' }),
      ],
    ];
    for (const [what, opts] of failed) {
      const answer = await call(app, 'image.optimizeImage', file('big.png'), opts);
      assert.ok(
        answer.err?.startsWith('Failed to optimize image: '),
        `${what}: ${JSON.stringify(answer)}`,
      );
      assert.deepEqual(readFileSync(file('big.png')), original, what);
    }
    const answer = await call(
      app,
      'image.optimizeImage',
      file('big.png'),
      options({ quality: 80, removeOriginal: true }),
    );
    assert.equal(answer.ok?.newPath, file('big.png'), JSON.stringify(answer));
    assert.ok(statSync(file('big.png')).size < original.length);
    assert.deepEqual(identify(file('big.png')), ['PNG', 200, 200]);
    assert.deepEqual(
      readdirSync(folder).filter((name) => name.startsWith('big')),
      ['big.png'],
    );
    // Nothing of any job stays in the temporary folder.
    assert.deepEqual(readdirSync(tempFolder(profile)), []);
  });
});
