// Whole files between a page and the native side on the binary path of the bridge: a 200 MB
// file read into a page and written back out of it, byte for byte (SHA-256), with the memory
// the program and its web process took while it happened printed beside the file's size; and
// the refusals: a window without the write grant, a request without its window's token, a page
// of another origin, a path outside the scope, a new file whose name is taken.

import assert from 'node:assert/strict';
import { createHash, randomBytes } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { treeMemory } from './lib/processes.mjs';
import { PAGE_ORIGIN, Profile, Running } from './lib/program.mjs';
import { programPid } from './lib/program_process.mjs';
import { waitFor } from './lib/wait.mjs';

const SIZE = 200 * 1024 * 1024;
const MiB = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const refusal = (key) => `Command ${key} not allowed by ACL`;

/** The largest resident size each process of the program's tree reached while `work` ran. */
async function peakMemory(root, work) {
  const peaks = new Map();
  const sample = () => {
    for (const { pid, name, rssKiB } of treeMemory(root)) {
      const key = `${name} (${pid})`;
      peaks.set(key, Math.max(peaks.get(key) ?? 0, rssKiB));
    }
  };
  sample();
  const timer = setInterval(sample, 50);
  try {
    return { result: await work(), peaks };
  } finally {
    clearInterval(timer);
    sample();
  }
}

/**
 * Runs `body` (the text of an async function over `fw`, the page's bridge, and `args`) in the
 * page of window `label` and waits for what it resolves with, polling: a whole file takes
 * longer than one script may run.
 */
async function inPage(app, label, body, args) {
  await app.execute(
    label,
    `const [args] = arguments;
     const fw = window.__FW__;
     window.__binaryRun = { done: false };
     (async () => { ${body} })().then(
       (value) => { window.__binaryRun = { done: true, value: value === undefined ? null : value }; },
       (error) => { window.__binaryRun = { done: true, error: String(error) }; });`,
    [args],
  );
  const outcome = await waitFor(
    async () => {
      const run = await app.execute(label, 'return window.__binaryRun');
      return run.done ? run : undefined;
    },
    { timeout: 180_000, interval: 250, what: `the page of ${label} to finish` },
  );
  if ('error' in outcome) return { err: outcome.error };
  return { ok: outcome.value };
}

describe('binary path for file bytes', () => {
  const profile = new Profile('binary-files');
  const folder = join(profile.home, 'Documents');
  const source = join(folder, 'large.pdf');
  const copy = join(folder, 'large copy.pdf');
  let app;
  let bytes;
  let digest;

  before(async () => {
    mkdirSync(folder, { recursive: true });
    bytes = randomBytes(SIZE);
    digest = sha256(bytes);
    writeFileSync(source, bytes);
    // A stored name makes the start open the tool window, whose page the test drives.
    profile.writeData({ name: 'Tester', settings: { enableHotkey: false } });
    app = await Running.start(profile);
    await app.waitUntilReady('app');
    await waitFor(() => app.execute('app', 'return Boolean(window.__vantorelEngine)'), {
      what: 'the test harness of the tool window',
    });
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('a 200 MB file goes into a page and back out of it byte for byte', async (t) => {
    const root = programPid(app);
    const before = new Map(treeMemory(root).map((p) => [`${p.name} (${p.pid})`, p.rssKiB]));
    // Bytes the page is asked for, spread over the file, to check what it holds before it
    // writes anything.
    const offsets = [0, 1, 8 << 20, SIZE / 2 + 3, SIZE - 1];

    const read = await peakMemory(root, () =>
      inPage(
        app,
        'app',
        `const { fs } = window.__vantorelEngine;
         window.__large = await fs.readFile(args.source);
         return {
           type: Object.prototype.toString.call(window.__large),
           length: window.__large.length,
           sample: args.offsets.map((at) => window.__large[at]),
         };`,
        { source, offsets },
      ),
    );
    assert.deepEqual(read.result, {
      ok: {
        type: '[object Uint8Array]',
        length: SIZE,
        sample: offsets.map((at) => bytes[at]),
      },
    });

    const write = await peakMemory(root, () =>
      inPage(
        app,
        'app',
        `const { fs } = window.__vantorelEngine;
         await fs.writeFile(args.copy, window.__large, { createNew: true });
         window.__large = undefined;`,
        { copy },
      ),
    );
    assert.deepEqual(write.result, { ok: null });
    assert.equal(sha256(readFileSync(copy)), digest);

    const rows = [...read.peaks.keys()].map((key) => {
      const start = before.get(key) ?? 0;
      return `${key.padEnd(28)} before ${MiB(start).padStart(9)}   peak while read ${MiB(
        read.peaks.get(key),
      ).padStart(9)}   peak while written ${MiB(write.peaks.get(key) ?? 0).padStart(9)}`;
    });
    const report = [`file of ${MiB(SIZE / 1024)}: resident memory (sampled every 50 ms)`, ...rows];
    for (const line of report) t.diagnostic(line);
    console.log(report.join('\n'));
  });

  test('a new file whose name is taken is refused and the file kept', async () => {
    const answer = await inPage(
      app,
      'tray',
      `return fw.invokeBinary('plugin:fs|write_file',
         { path: args.source, options: { createNew: true } }, new Uint8Array([1, 2, 3]));`,
      { source },
    );
    assert.deepEqual(answer, { err: `failed to open ${source}: File exists (os error 17)` });
    assert.equal(sha256(readFileSync(source)), digest);
  });

  test('refuses a window without the grant, a call without its token and other origins', async () => {
    const target = (name) => join(folder, name);
    const write = (label, name) =>
      inPage(
        app,
        label,
        `return fw.invokeBinary('plugin:fs|write_file', { path: args.path }, new Uint8Array([7]));`,
        { path: target(name) },
      );

    // The splash window may read, but not write.
    await app.openSplash();
    assert.deepEqual(await write('splash', 'from splash'), {
      err: refusal('plugin:fs|write_file'),
    });

    // The tray may write in the home folder, but not into a hidden folder of it.
    const hidden = join(profile.home, '.config', 'x.bin');
    assert.deepEqual(
      await inPage(
        app,
        'tray',
        `return fw.invokeBinary('plugin:fs|write_file', { path: args.path }, new Uint8Array([7]));`,
        { path: hidden },
      ),
      { err: `forbidden path: ${hidden}` },
    );

    // Our own page, but the request does not carry the window's token.
    const address = (path) =>
      `${PAGE_ORIGIN}/__fw/call/${encodeURIComponent('plugin:fs|write_file')}?${encodeURIComponent(
        JSON.stringify({ path }),
      )}`;
    const untokened = await app.executeAsync(
      'tray',
      `const [url, done] = arguments;
       fetch(url, { method: 'POST', body: new Uint8Array([7]) })
         .then((r) => r.text()).then(done, (e) => done('failed: ' + e));`,
      [address(target('untokened'))],
    );
    assert.deepEqual(JSON.parse(untokened), { err: refusal('plugin:fs|write_file') });

    // A window outside the configured labels, showing our own page.
    const driverWindow = await app.driverWindow();
    await app.session.switchTo(await app.handleOf(driverWindow));
    await app.session.navigate(`${PAGE_ORIGIN}/report.html`);
    await app.waitUntilReady(driverWindow);
    assert.deepEqual(await write(driverWindow, 'from a strange window'), {
      err: refusal('plugin:fs|write_file'),
    });

    // A document of another origin (a text file shown through the asset protocol) sends the
    // request the only ways it can: without a token, and with one made up.
    const page = join(profile.home, 'probe', 'start.txt');
    mkdirSync(join(profile.home, 'probe'), { recursive: true });
    writeFileSync(page, 'probe');
    await app.session.navigate(`vtlasset://localhost/${encodeURIComponent(page)}`);
    const outcomes = await app.executeAsync(
      driverWindow,
      `const [urls, done] = arguments;
       const send = (url, init) => fetch(url, { method: 'POST', body: new Uint8Array([7]), ...init })
         .then((r) => r.type + ' ' + r.status, (e) => 'failed: ' + e);
       Promise.all([
         send(urls[0], { mode: 'no-cors' }),
         send(urls[1], { headers: { 'X-FW-Token': '0123456789abcdef0123456789abcdef' } }),
       ]).then(done);`,
      [[address(target('no-cors')), address(target('made-up token'))]],
    );
    assert.equal(outcomes.length, 2);

    for (const name of [
      'from splash',
      'untokened',
      'from a strange window',
      'no-cors',
      'made-up token',
    ]) {
      assert.equal(existsSync(target(name)), false, `${name} was written (${outcomes})`);
    }
    assert.equal(existsSync(hidden), false);
  });
});
