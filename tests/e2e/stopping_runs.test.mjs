// Every run can be stopped: a tool window that closes takes its runs along (running ones with
// every process they started, queued ones before they start) and a new batch starts at once; a
// quit leaves no tool process behind; a killed program leaves no empty output and its next start
// no temporary file; a web process that dies brings every window back.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { IDENTIFIER, Profile, Running } from './lib/program.mjs';
import { programPid } from './lib/program_process.mjs';
import { isAlive, treeWhere } from './lib/processes.mjs';
import { identify } from './lib/media_fixtures.mjs';
import { installToolLibrary } from './lib/tool_library.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const BATCH = 120;
// The program runs about one tool per processor at a time.
const SLOTS = (await import('node:os')).availableParallelism();

/** Live processes whose command line names `text` (a batch's output folder). */
function processesNaming(text) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
      if (command.includes(text) && isAlive(Number(entry))) found.push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

const outputsIn = (folder) => readdirSync(folder).length;

describe('stopping runs', () => {
  const profile = new Profile('stopping-runs');
  // A stored name makes the start open the tool window.
  profile.writeData({ name: 'Tester', settings: { enableHotkey: false } });
  const library = installToolLibrary(profile);
  const cwebp = join(library, 'webp-x86_64', 'bin', 'cwebp');
  const input = join(profile.home, 'Pictures', 'noise.png');
  const temporary = join(profile.tmp, `${IDENTIFIER}-${process.getuid()}`);
  const launches = () => readdirSync(temporary).filter((name) => name.startsWith('run-'));
  const tempOf = async (running) =>
    (await running.invoke('tray', 'plugin:path|resolve_directory', { directory: 12 })).ok;
  let app;

  /** Starts `count` slow conversions from the window `label`, each its own run_bin call. */
  async function startBatch(label, count, folder) {
    mkdirSync(folder, { recursive: true });
    await app.execute(
      label,
      `const [bin, input, folder, count] = arguments;
       window.__batch = { answered: 0, failed: [] };
       for (let i = 0; i < count; i += 1) {
         window.__FW__
           .invoke('run_bin', { bin, args: ['-short', input, '-o', folder + '/' + i + '.webp'] })
           .then(() => { window.__batch.answered += 1; },
                 (err) => { window.__batch.answered += 1; window.__batch.failed.push(String(err)); });
       }
       return true;`,
      [cwebp, input, folder, count],
    );
  }

  before(async () => {
    mkdirSync(join(profile.home, 'Pictures'), { recursive: true });
    // Incompressible noise: about a second of work per picture.
    execFileSync('convert-im6.q16', ['-size', '2400x1600', 'xc:gray', '+noise', 'Random', input]);
    app = await Running.start(profile);
    await app.waitUntilReady('app');
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('closing the tool window at 10 of 120 ends its runs at once and a new batch starts at once', async () => {
    const first = join(profile.home, 'first-batch');
    await startBatch('app', BATCH, first);
    await waitFor(() => outputsIn(first) >= 10, { timeout: 120_000, what: '10 outputs' });
    await app.invoke('tray', 'plugin:window|close', { label: 'app' });
    const closed = Date.now();
    await waitFor(() => processesNaming(first).length === 0, {
      timeout: 2_000,
      what: () => `no converter of the closed window (${processesNaming(first).length} left)`,
    });
    const made = outputsIn(first);
    assert.ok(made < 10 + SLOTS + 1, `${made} outputs: at most the runs under way finished`);
    await sleep(3_000);
    assert.equal(outputsIn(first), made, 'no output after the close');
    assert.deepEqual(processesNaming(first), [], 'no converter started after the close');
    assert.ok(Date.now() - closed < 10_000);

    // The tool window again: its batch starts straight away, nothing of the old queue before it.
    const reopened = await app.invoke('tray', 'plugin:webview|create_webview_window', {
      options: { label: 'app', url: 'app.html', width: 800, height: 600 },
    });
    assert.ok('ok' in reopened, JSON.stringify(reopened));
    await app.waitUntilReady('app');
    const second = join(profile.home, 'second-batch');
    const started = Date.now();
    await startBatch('app', SLOTS, second);
    await waitFor(() => processesNaming(second).length > 0, {
      timeout: 2_000,
      what: 'a converter of the new batch',
    });
    await waitFor(
      async () => (await app.execute('app', 'return window.__batch.answered')) === SLOTS,
      { timeout: 120_000, what: 'the new batch to finish' },
    );
    assert.deepEqual(await app.execute('app', 'return window.__batch.failed'), []);
    assert.equal(outputsIn(second), SLOTS);
    assert.ok(Date.now() - started < 120_000);
    const log = profile.readLog();
    assert.ok(!log.includes(profile.home), "the log names none of the user's paths");
  });

  test('a quit at 10 of 120 outputs leaves no converter behind', async () => {
    const third = join(profile.home, 'third-batch');
    await startBatch('app', BATCH, third);
    await waitFor(() => outputsIn(third) >= 10, { timeout: 120_000, what: '10 outputs' });
    const program = programPid(app);
    await app.execute(
      'tray',
      // After this script has answered: the program ends without a reply to the driver.
      "setTimeout(() => window.__FW__.invoke('plugin:process|exit', { code: 0 }), 200); return true",
    );
    await waitFor(() => !isAlive(program), { timeout: 10_000, what: 'the program to end' });
    await waitFor(() => processesNaming(third).length === 0, {
      timeout: 2_000,
      what: () => `no converter after the quit (${processesNaming(third).length} left)`,
    });
    const made = outputsIn(third);
    await sleep(2_000);
    assert.equal(outputsIn(third), made, 'no output after the quit');
    await app.stop();
    app = undefined;
  });

  test('a start clears what killed launches left in their temporary folders, never a live one', async () => {
    const nameOf = (folder) => folder.slice(temporary.length + 1);
    app = await Running.start(profile);
    const first = await tempOf(app);
    assert.ok(first.startsWith(`${temporary}/run-`), first);
    const working = join(first, 'V1StGXR8_Z5jdHi6B-myT-photo.png.webp');
    execFileSync('cp', [input, working]);

    // A second launch beside the first: the first one's files stay while it runs.
    const second = await Running.start(profile);
    const secondTemp = await tempOf(second);
    // Its start has cleared what it found to clear by now.
    await sleep(2_000);
    assert.ok(readdirSync(first).includes('V1StGXR8_Z5jdHi6B-myT-photo.png.webp'));

    // Then the first is killed and the second ends: the next start clears both.
    process.kill(programPid(app), 'SIGKILL');
    await app.stop();
    await second.stop();
    assert.deepEqual(launches().sort(), [nameOf(first), nameOf(secondTemp)].sort());
    app = await Running.start(profile);
    const current = await tempOf(app);
    await waitFor(() => launches().length === 1, {
      what: () => `only the running launch's folder (${launches()})`,
    });
    assert.deepEqual(launches(), [nameOf(current)]);
    assert.match(profile.readLog(), /removed the temporary folders of 2 ended launch\(es\)/);
  });
  test('a SIGKILL at 10 of 60 engine jobs leaves no empty output, and the next start no temporary file', async () => {
    const out = join(profile.home, 'killed-batch');
    mkdirSync(out);
    await waitFor(() => app.execute('app', 'return Boolean(window.__vantorelEngine)'), {
      what: 'the engine harness',
    });
    const killedTemp = await tempOf(app);
    await app.execute(
      'app',
      `const [input, folder] = arguments;
       for (let i = 0; i < 60; i += 1) {
         window.__vantorelEngine.image.convertToWebP(input, {
           suffix: { enabled: true, value: '-' + i }, outputFolder: folder, removeOriginal: false,
           resize: false, resizeMethod: 'max-width', resizeMax: 0 }).catch(() => undefined);
       }
       return true;`,
      [input, out],
    );
    const sizes = () => readdirSync(out).map((name) => statSync(join(out, name)).size);
    await waitFor(() => sizes().length >= 10, { timeout: 120_000, what: '10 outputs' });
    // While the batch runs, every name in the folder belongs to a whole output.
    assert.deepEqual(
      sizes().filter((size) => size === 0),
      [],
    );
    assert.ok(readdirSync(killedTemp).length > 0, 'the jobs work in the temporary folder');
    process.kill(programPid(app), 'SIGKILL');
    await app.stop();

    app = await Running.start(profile);
    const current = await tempOf(app);
    await waitFor(() => launches().length === 1, {
      what: () => `only the running launch's folder (${launches()})`,
    });
    assert.deepEqual(launches(), [current.slice(temporary.length + 1)]);
    assert.deepEqual(readdirSync(current), [], 'nothing of the killed jobs in the new folder');
    const made = readdirSync(out);
    assert.ok(made.length >= 10 && made.length < 60, `${made.length} outputs`);
    for (const name of made) {
      assert.match(name, /^noise-\d+\.webp$/, 'only outputs under their final names');
      assert.deepEqual(identify(join(out, name)), ['WEBP', 2400, 1600], `${name} is whole`);
    }
  });

  // Last: the test driver's session ends with the web process it drives, so from here on the
  // program is watched through its log.
  test('a web process that ends brings every window back with its page', async () => {
    const program = programPid(app);
    const webProcesses = () =>
      treeWhere(program, 'comm', (name) => name.startsWith('WebKitWebProces'));
    assert.equal(
      webProcesses().length,
      1,
      `one web process for every window: ${webProcesses().map((pid) => readFileSync(`/proc/${pid}/cmdline`, 'utf8'))}`,
    );
    const logged = profile.readLog().length;
    const since = () => profile.readLog().slice(logged);
    process.kill(webProcesses()[0], 'SIGKILL');
    for (const label of ['tray', 'app']) {
      await waitFor(
        () => {
          const text = since();
          const ended = text.indexOf(
            `window \`${label}\`: its web process ended (it crashed); reloading its page`,
          );
          return ended >= 0 && text.includes(`window \`${label}\` finished loading`, ended);
        },
        { timeout: 60_000, what: `window ${label} to load its page again` },
      );
    }
    // The tray page ran its start again. (WebKit gives each window a web process of its own
    // after such an end; they share one again from the next start.)
    await waitFor(() => since().includes('[webview][INFO] Initializing app'), {
      what: 'the reloaded tray page to start',
    });
    assert.ok(webProcesses().length >= 1);
    assert.ok(isAlive(program));
  });
});
