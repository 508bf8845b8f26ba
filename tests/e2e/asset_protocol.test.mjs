// Local files reach the pages through the asset protocol, limited to the home folder and the
// program's temporary folder, never hidden files or folders, never paths with "..".

import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { lines, Profile, Running } from './lib/program.mjs';
import { solidPng } from './lib/png.mjs';
import { waitFor } from './lib/wait.mjs';

const assetUrl = (path) => `vtlasset://localhost/${encodeURIComponent(path)}`;

function place(path, bytes) {
  // The program refuses a temporary folder that other users can enter.
  mkdirSync(dirname(path), { recursive: true, mode: 0o700 });
  writeFileSync(path, bytes);
}

describe('asset protocol', () => {
  const profile = new Profile('asset-protocol');
  const picture = solidPng(7, 5);
  const files = {
    inHome: join(profile.home, 'Pictures', 'holiday photo.png'),
    deepInHome: join(profile.home, 'Downloads', 'a', 'b', 'c', 'deep.png'),
    // Placed once the program runs: each launch has a temporary folder of its own.
    inTemp: null,
    inHiddenFolder: join(profile.home, '.secrets', 'photo.png'),
    hiddenFile: join(profile.home, 'Pictures', '.photo.png'),
    outside: join(profile.root, 'elsewhere', 'photo.png'),
  };
  // Written out: path.join would fold the ".." away.
  const traversal = `${profile.home}/Pictures/../Pictures/holiday photo.png`;
  let app;

  before(async () => {
    for (const path of Object.values(files)) if (path !== null) place(path, picture);
    app = await Running.start(profile);
    const temp = await app.invoke('tray', 'plugin:path|resolve_directory', { directory: 12 });
    files.inTemp = join(temp.ok, 'preview.png');
    place(files.inTemp, picture);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('pages show pictures inside the scope and get refusals for everything else', async () => {
    const cases = [
      { name: 'file below the home folder', path: files.inHome, loads: true },
      { name: 'file several folders down', path: files.deepInHome, loads: true },
      { name: 'file in the temporary folder', path: files.inTemp, loads: true },
      { name: 'file in a hidden folder of home', path: files.inHiddenFolder, loads: false },
      { name: 'hidden file in home', path: files.hiddenFile, loads: false },
      { name: 'file outside home and temp', path: files.outside, loads: false },
      { name: 'path with a ".." component', path: traversal, loads: false },
    ];
    for (const { name, path, loads } of cases) {
      const result = await app.executeAsync(
        'tray',
        `const [src, done] = arguments;
         const img = new Image();
         img.onload = () => done({ loaded: true, width: img.naturalWidth, height: img.naturalHeight });
         img.onerror = () => done({ loaded: false });
         img.src = src;`,
        [assetUrl(path)],
      );
      if (loads) assert.deepEqual(result, { loaded: true, width: 7, height: 5 }, name);
      else assert.deepEqual(result, { loaded: false }, name);
    }
  });

  test('answers with status codes and byte ranges', async () => {
    // A document of the asset protocol itself may read the protocol's answers in full
    // (the application pages' policy only lets them display images from it). A text file
    // serves as that document.
    const probePage = join(profile.home, 'probe', 'start.txt');
    place(probePage, 'probe');
    const window = await app.driverWindow();
    await app.execute(window, 'return 0'); // makes it the current window
    await app.session.navigate(assetUrl(probePage));

    const fetchAll = `const [requests, done] = arguments;
      Promise.all(requests.map(async ({ url, range }) => {
        let response;
        try {
          response = await fetch(url, { headers: range ? { Range: range } : {} });
        } catch (error) {
          return { error: String(error) };
        }
        const body = new Uint8Array(await response.arrayBuffer());
        return {
          status: response.status,
          type: response.headers.get('content-type'),
          contentRange: response.headers.get('content-range'),
          length: body.length,
          head: Array.from(body.slice(0, 4)),
        };
      })).then(done, (error) => done({ error: String(error) }));`;

    const size = picture.length;
    const pngHead = Array.from(picture.subarray(0, 4));
    const cases = [
      {
        name: 'whole file',
        url: assetUrl(files.inHome),
        want: { status: 200, type: 'image/png', contentRange: null, length: size, head: pngHead },
      },
      {
        name: 'first ten bytes',
        url: assetUrl(files.inHome),
        range: 'bytes=0-9',
        want: { status: 206, contentRange: `bytes 0-9/${size}`, length: 10, head: pngHead },
      },
      {
        name: 'last eight bytes',
        url: assetUrl(files.inHome),
        range: 'bytes=-8',
        want: { status: 206, contentRange: `bytes ${size - 8}-${size - 1}/${size}`, length: 8 },
      },
      {
        name: 'range past the end',
        url: assetUrl(files.inHome),
        range: `bytes=${size}-`,
        want: { status: 416, contentRange: `bytes */${size}` },
      },
      { name: 'hidden folder', url: assetUrl(files.inHiddenFolder), want: { status: 403 } },
      { name: 'outside the scope', url: assetUrl(files.outside), want: { status: 403 } },
      { name: 'traversal', url: assetUrl(traversal), want: { status: 403 } },
    ];
    const answers = await app.executeAsync(window, fetchAll, [
      cases.map(({ url, range }) => ({ url, range })),
    ]);
    assert.ok(Array.isArray(answers), `fetch failed: ${JSON.stringify(answers)}`);
    cases.forEach(({ name, want }, index) => {
      const got = answers[index];
      for (const [key, value] of Object.entries(want)) {
        assert.deepEqual(got[key], value, `${name}: ${key}`);
      }
    });
  });

  // Pages address a file as the origin, "/", and the whole path percent-encoded; the "/" after
  // the origin separates the two and is no part of the path.
  test('logs every refusal, but never the refused path: the log travels with bug reports', async () => {
    const wanted = [
      ...Array(3).fill('asset protocol refused a path: not allowed'),
      'asset protocol refused a path: not valid',
    ];
    // Records are written as the requests are answered; give the last ones a moment.
    const errorRecords = () =>
      lines(profile.readLog())
        .filter((line) => line.includes('][ERROR] '))
        .map((line) => line.slice(line.indexOf('][ERROR] ') + '][ERROR] '.length));
    const count = (records, message) => records.filter((record) => record === message).length;
    await waitFor(
      () => wanted.every((message) => count(errorRecords(), message) >= count(wanted, message)),
      { what: 'every refusal in the log', timeout: 10_000 },
    ).catch(() => {});
    const records = errorRecords();
    for (const message of new Set(wanted)) {
      assert.ok(count(records, message) >= count(wanted, message), `log lacks: ${message}`);
    }
    const log = profile.readLog();
    for (const refused of [files.inHiddenFolder, files.hiddenFile, files.outside, traversal]) {
      assert.ok(!log.includes(refused), `the log names ${refused}`);
    }
  });
});
