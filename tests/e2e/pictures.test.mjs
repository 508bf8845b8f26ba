// Pictures read from their header and converted upright by the tool library's programs, from
// the tool window: a HEIC, a JPEG and a camera raw file, each turned 90 degrees clockwise.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startEngine } from './lib/engine_page.mjs';
import { asShown, orientedPhoto } from './lib/media_fixtures.mjs';
import { IDENTIFIER, testFixture } from './lib/program.mjs';

/** A turned HEIC or AVIF, or a camera raw file (DNG), as the native tests make them. */
const picture = (kind, path, width, height, orientation) =>
  execFileSync(testFixture('picture_fixture'), [
    kind,
    path,
    String(width),
    String(height),
    String(orientation),
  ]);

/** A PNG header of the given size, and no picture behind it. */
function pngHeader(path, width, height) {
  const ihdr = Buffer.alloc(25);
  ihdr.writeUInt32BE(13, 0);
  ihdr.write('IHDR', 4);
  ihdr.writeUInt32BE(width, 8);
  ihdr.writeUInt32BE(height, 12);
  ihdr.set([8, 2, 0, 0, 0], 16);
  writeFileSync(path, Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), ihdr]));
}

describe('pictures with their turns', () => {
  let profile;
  let app;
  let folder;
  let library;

  before(async () => {
    ({ profile, app } = await startEngine('pictures'));
    folder = join(profile.home, 'Pictures');
    mkdirSync(folder, { recursive: true });
    library = join(profile.data, IDENTIFIER, 'lib');
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const file = (name) => join(folder, name);
  const magick = (...args) =>
    app.invoke('app', 'plugin:shell|execute', { program: 'exec-magick', args, options: {} });
  const runBin = (bin, args) => app.invoke('app', 'run_bin', { bin: join(library, bin), args });

  test('sizes come as seen from the header, for the files the window may read', async () => {
    picture('heic', file('phone.heic'), 64, 48, 6);
    picture('dng', file('shot.dng'), 64, 48, 6);
    orientedPhoto(file('camera.jpg'), 6, 48, 64);
    pngHeader(file('huge.png'), 30000, 30000);
    writeFileSync(file('notes.txt'), 'not a picture\n');

    const seen = (format) => ({ ok: true, width: 48, height: 64, orientation: 6, format });
    const cases = [
      ['phone.heic', seen('heic')],
      ['shot.dng', seen('raw')],
      ['camera.jpg', seen('jpeg')],
      [
        'huge.png',
        {
          ok: false,
          kind: 'too-large',
          message:
            'The picture is 30000 \u00d7 30000 pixels (900 megapixels): pictures can have at ' +
            'most 200 megapixels.',
        },
      ],
      [
        'notes.txt',
        {
          ok: false,
          kind: 'unsupported',
          message: 'The file is not a picture in a format that can be read.',
        },
      ],
    ];
    for (const [name, answer] of cases) {
      const got = await app.invoke('app', 'read_picture_info', { path: file(name) });
      assert.deepEqual(got, { ok: answer }, name);
    }
    const refused = await app.invoke('app', 'read_picture_info', { path: '/etc/hostname' });
    assert.equal(refused.err, 'forbidden path: /etc/hostname');
  });

  test('a HEIC turned 90 degrees converts upright to JPEG and WebP', async () => {
    picture('heic', file('turned.heic'), 64, 48, 6);
    for (const extension of ['jpg', 'webp']) {
      const out = file(`turned-upright.${extension}`);
      const got = await magick(
        'convert',
        file('turned.heic'),
        '-auto-orient',
        '-colorspace',
        'sRGB',
        out,
      );
      assert.equal(got.ok?.code, 0, JSON.stringify(got));
      // Stored red with a blue top-left quarter; turned clockwise the blue is top-right.
      assert.deepEqual(asShown(out), {
        format: extension === 'jpg' ? 'JPEG' : 'WEBP',
        size: '48x64',
        quarters: ['red', 'blue', 'red', 'red'],
      });
    }
  });

  test('a turned JPEG is turned losslessly by jpegtran before cwebp', async () => {
    const turned = file('camera-turned.jpg');
    const rotated = await runBin('webp-x86_64/bin/jpegtran', [
      '-copy',
      'none',
      '-perfect',
      '-rotate',
      '90',
      '-outfile',
      turned,
      file('camera.jpg'),
    ]);
    assert.ok(rotated.ok, JSON.stringify(rotated));
    const out = file('camera.webp');
    const encoded = await runBin('webp-x86_64/bin/cwebp', [turned, '-short', '-o', out]);
    assert.ok(encoded.ok, JSON.stringify(encoded));
    assert.deepEqual(asShown(out), {
      format: 'WEBP',
      size: '48x64',
      quarters: ['red', 'blue', 'blue', 'blue'],
    });
  });

  test('a camera raw file is developed upright through ImageMagick', async () => {
    const out = file('shot.jpg');
    const got = await magick(
      'convert',
      file('shot.dng'),
      '-auto-orient',
      '-colorspace',
      'sRGB',
      out,
    );
    assert.equal(got.ok?.code, 0, JSON.stringify(got));
    const shown = asShown(out);
    assert.equal(shown.size, '48x64');
    // Brightest in the stored top-left corner, dark on the stored right half: turned
    // clockwise, the top right is bright and the bottom dark.
    const red = (quarter) => Number(quarter.split(',')[0]);
    assert.ok(red(shown.quarters[1]) > 200, shown.quarters.join(' '));
    assert.ok(red(shown.quarters[3]) < 150, shown.quarters.join(' '));
  });
});
