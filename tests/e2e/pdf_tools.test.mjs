// The five PDF tools with Debian's Ghostscript and poppler on PDFs made here: requests from the
// file manager that start by themselves, and runs started in the panels. Encrypt PDF is watched
// from outside while it runs: every process's command line is sampled, and afterwards every
// file the program keeps (its log, its store, the web view's local storage, its output) is
// searched for the passwords.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Worker } from 'node:worker_threads';
import { after, before, describe, test } from 'node:test';
import { largePdf, lockedPdf, pdfInfo, pdfText, photoPdf, textPdf } from './lib/pdf_fixtures.mjs';
import { pageOf } from './lib/page_input.mjs';
import { saveScreen } from './lib/screens.mjs';
import { launchAgain, startWithArguments } from './lib/launch.mjs';
import { startBus } from './lib/private_session.mjs';
import { handOverFolder, menuLink, writeList } from './lib/hand_over.mjs';
import { Profile } from './lib/program.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

/** Every file below `folder`, links not followed. */
function filesBelow(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return filesBelow(path);
    return entry.isFile() ? [path] : [];
  });
}

/**
 * Samples the command line of every process of the machine, as fast as it can, in a thread of
 * its own until stopped; gives every distinct command line seen.
 */
function sampleCommandLines() {
  const worker = new Worker(
    `const { parentPort } = require('node:worker_threads');
     const { readdirSync, readFileSync } = require('node:fs');
     const seen = new Set();
     let stop = false;
     parentPort.on('message', () => { stop = true; });
     (function loop() {
       for (let round = 0; round < 20; round++) {
         for (const pid of readdirSync('/proc')) {
           if (!/^[0-9]+$/.test(pid)) continue;
           try { seen.add(readFileSync('/proc/' + pid + '/cmdline', 'latin1')); } catch {}
         }
       }
       if (stop) parentPort.postMessage([...seen]);
       else setImmediate(loop);
     })();`,
    { eval: true },
  );
  return {
    stop: () =>
      new Promise((resolve) => {
        worker.once('message', (seen) => {
          void worker.terminate();
          resolve(seen.map((line) => line.split('\0')));
        });
        worker.postMessage('stop');
      }),
  };
}

describe('PDF tools', () => {
  const profile = new Profile('pdf-tools');
  let bus;
  let app;
  let env;
  let lists;
  let page;
  let requests = 0;
  const folder = join(profile.home, 'documents');
  const file = (name) => join(folder, name);

  async function request(action, files) {
    requests += 1;
    const list = writeList(lists, `request-${requests}`, files);
    const launch = await launchAgain(profile, [menuLink(action, list)], { env });
    assert.equal(launch.code, 0, launch.output);
  }

  const setConfig = (tool, options) =>
    app.execute('app', `localStorage.setItem(arguments[0], arguments[1])`, [
      `${tool}-config`,
      JSON.stringify(options),
    ]);

  /** The automatic start of routed files, as the settings switch sets it. */
  async function setAutoStart(on) {
    const rid = await app.invoke('tray', 'plugin:store|load', { path: 'data.bin' });
    const settings = await app.invoke('tray', 'plugin:store|get', { rid: rid.ok, key: 'settings' });
    const value = { ...(settings.ok?.[0] ?? {}), enableAutoStart: on };
    await app.invoke('tray', 'plugin:store|set', { rid: rid.ok, key: 'settings', value });
  }

  async function show(tool) {
    await page.click('[data-tab-cell="pdf"]');
    await waitFor(
      () => app.execute('app', `return !!document.querySelector('nav [data-value="${tool}"]')`),
      {
        what: `the menu entry of ${tool}`,
      },
    );
    await page.click(`nav [data-value="${tool}"]`);
    await waitFor(
      () => app.execute('app', `return !!document.querySelector('[data-panel="${tool}"]')`),
      {
        what: `the panel of ${tool}`,
      },
    );
  }

  /** Lists files in the tool shown, the way the file manager hands them over. */
  const hand = (tool, files) =>
    app.execute('tray', `window.__FW__.emit(arguments[0], { files: arguments[1] })`, [tool, files]);

  const rowsListed = (count, timeout = 30_000) =>
    waitFor(
      async () =>
        (await app.execute('app', 'return document.querySelectorAll("[data-file]").length')) ===
        count,
      { what: `${count} listed files`, timeout },
    );
  const runEnded = () =>
    waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
      what: 'the end of the run',
      timeout: 240_000,
    });
  const running = () =>
    waitFor(async () => /in progress/.test((await page.text('[data-process]')) ?? ''), {
      what: 'the run to be under way',
      timeout: 10_000,
      interval: 20,
    });
  /** Empties the panel: "Reset" after a run, else each row's remove button. */
  const reset = async () => {
    await app.execute(
      'app',
      `const reset = document.querySelector('[data-reset]');
       if (reset !== null) reset.click();
       else document.querySelectorAll('[data-file] button[aria-label=Remove]').forEach((b) => b.click());`,
    );
    await rowsListed(0);
  };
  const shot = (name) => saveScreen(app, 'app', name);

  before(async () => {
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: true } });
    lists = handOverFolder(profile);
    mkdirSync(folder, { recursive: true });
    bus = await startBus();
    env = { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' };
    app = await startWithArguments(profile, [], { env });
    await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
      what: 'the tool window',
    });
    await app.waitUntilReady('app');
    page = pageOf(app, 'app');
  });
  after(async () => {
    await app?.stop();
    await bus?.stop();
    profile.remove();
  });

  test('Convert PDF makes folders of JPEG and PNG pages and an HTML rendering', async () => {
    textPdf(file('doc.pdf'), 3);
    const cases = [
      ['jpg', 'doc', /^doc-\d+\.jpg$/],
      // The pages keep the document's name whatever name their folder takes.
      ['png', 'doc(1)', /^doc-\d+\.png$/],
    ];
    for (const [format, made, name] of cases) {
      await setConfig('pdf-convert', { format });
      await request('pdf-convert', [file('doc.pdf')]);
      await waitFor(() => existsSync(file(made)) && readdirSync(file(made)).length === 3, {
        what: `three ${format} pages in ${made}`,
        timeout: 120_000,
      });
      await runEnded();
      const pages = readdirSync(file(made));
      assert.ok(
        pages.every((page) => name.test(page)),
        pages.join(', '),
      );
    }
    await setConfig('pdf-convert', { format: 'html' });
    await request('pdf-convert', [file('doc.pdf')]);
    await waitFor(() => existsSync(join(file('doc(2)'), 'index.html')), {
      what: 'the HTML rendering',
    });
    await runEnded();
    assert.match(readFileSync(join(file('doc(2)'), 'index.html'), 'utf8'), /<html/i);
    assert.ok(existsSync(file('doc.pdf')));
    assert.deepEqual(
      readdirSync(folder).filter((name) => name.endsWith('.partial')),
      [],
    );
    await shot('pdf-convert-done');
  });

  test('a PDF named "-h.pdf" converts, and one that cannot convert is never removed', async () => {
    const odd = join(folder, 'odd');
    mkdirSync(odd);
    textPdf(join(odd, '-h.pdf'), 2);
    await setConfig('pdf-convert', { format: 'png', removeOriginal: true });
    await request('pdf-convert', [join(odd, '-h.pdf')]);
    await waitFor(() => existsSync(join(odd, '-h')) && readdirSync(join(odd, '-h')).length === 2, {
      what: 'the pages of -h.pdf',
    });
    await runEnded();
    assert.deepEqual(readdirSync(join(odd, '-h')).sort(), ['-h-1.png', '-h-2.png']);
    // Removed as asked, only once its pages were in place.
    assert.ok(!existsSync(join(odd, '-h.pdf')));

    // No PDF at all: the converter fails, the file stays and no empty folder is left.
    const broken = join(folder, 'broken');
    mkdirSync(broken);
    writeFileSync(join(broken, '-h.pdf'), 'not a PDF at all');
    await setConfig('pdf-convert', { format: 'jpg', removeOriginal: true });
    await request('pdf-convert', [join(broken, '-h.pdf')]);
    // The first run's Reset still shows until this one starts: wait for the failed row itself.
    const failed = () =>
      app.execute(
        'app',
        'return document.querySelector("[data-failed]")?.getAttribute("data-failed") ?? null',
      );
    await waitFor(async () => (await failed()) !== null, { what: 'the failed row' });
    await runEnded();
    assert.equal(await failed(), 'This file is damaged or is not a PDF.', 'the row says why');
    assert.equal(readFileSync(join(broken, '-h.pdf'), 'utf8'), 'not a PDF at all');
    assert.deepEqual(readdirSync(broken), ['-h.pdf']);
    await setConfig('pdf-convert', { format: 'jpg', removeOriginal: false });
  });

  test('Compress PDF writes a smaller document that opens', async () => {
    await photoPdf(file('photo.pdf'), 3, file('photo.jpg'));
    await request('pdf-compress', [file('photo.pdf')]);
    await waitForFiles([file('photo-compressed.pdf')], 'the compressed PDF');
    await runEnded();
    assert.ok(
      statSync(file('photo-compressed.pdf')).size < statSync(file('photo.pdf')).size / 4,
      'much smaller',
    );
    assert.deepEqual(pdfInfo(file('photo-compressed.pdf')), { pages: 3, encrypted: false });
    await shot('pdf-compress-done');
  });

  test('Encrypt PDF protects with 128-bit keys; the passwords show in no command line, log or store', async () => {
    const owner = `own "er" 'x' $HOME; ünï`;
    const user = `a b"c'd $PATH ;é\\z`;
    const hex = (text) => Buffer.from(text, 'utf8').toString('hex');
    await photoPdf(file('secret.pdf'), 6, file('secret.jpg'));
    await request('pdf-encrypt', [file('secret.pdf')]);
    await rowsListed(1);
    // Routed with the automatic start on, but no passwords yet: listed and waiting.
    await sleep(1500);
    assert.ok(!existsSync(file('secret-encrypted.pdf')));
    assert.equal(
      await app.execute('app', 'return document.querySelector("[data-process]").disabled'),
      true,
    );

    await page.type('[data-password="owner"]', owner);
    await page.type('[data-password="user"]', user);
    const sampler = sampleCommandLines();
    await page.click('[data-process]');
    await waitForFiles([file('secret-encrypted.pdf')], 'the encrypted PDF');
    await runEnded();
    const seen = await sampler.stop();

    // Ghostscript was seen running, with its argument file in place of the passwords.
    const gs = seen.filter((argv) =>
      argv.some((arg) => arg.startsWith('-sOutputFile=') && arg.includes('secret.pdf')),
    );
    assert.ok(gs.length > 0, 'Ghostscript ran while sampled');
    assert.ok(
      gs.every((argv) => argv.some((arg) => /^@\//.test(arg))),
      JSON.stringify(gs),
    );
    for (const secret of [owner, user, hex(owner), hex(user)]) {
      assert.ok(
        !seen.some((argv) => argv.join(' ').includes(secret)),
        `${secret} in a command line`,
      );
    }

    const output = file('secret-encrypted.pdf');
    assert.deepEqual(pdfInfo(output, { user }), { pages: 6, encrypted: true });
    assert.deepEqual(pdfInfo(output, { owner }).pages, 6);
    assert.throws(() => pdfInfo(output), 'no password, no document');
    assert.throws(() => pdfInfo(output, { user: 'wrong' }), 'a wrong password opens nothing');
    const raw = readFileSync(output, 'latin1');
    assert.match(raw, /\/Length 128/);
    assert.match(raw, /\/R 3/);

    // Nowhere on disk: not in the log, the store, the web view's storage, the program's
    // output, nor any temporary file (the argument file is gone).
    const { kept } = await app.execute(
      'app',
      'return { kept: JSON.stringify(Object.entries(localStorage)) }',
    );
    assert.ok(!kept.includes(owner) && !kept.includes(user), 'local storage');
    assert.deepEqual(
      JSON.parse(JSON.parse(kept).find(([key]) => key === 'pdf-encrypt-config')[1]),
      {
        suffix: { enabled: true, value: '-encrypted' },
        outputFolder: 'Same folder',
        removeOriginal: false,
      },
    );
    const files = filesBelow(profile.root).filter((path) => !path.startsWith(folder));
    assert.ok(files.includes(profile.logFile), 'the log was searched');
    for (const path of files) {
      const bytes = readFileSync(path);
      for (const secret of [owner, user, hex(owner), hex(user)]) {
        assert.equal(bytes.indexOf(Buffer.from(secret, 'utf8')), -1, `${secret} in ${path}`);
      }
    }
    assert.deepEqual(
      filesBelow(profile.root).filter((path) => /arguments-/.test(path)),
      [],
      'no argument file left',
    );
    await shot('pdf-encrypt-done');
    await reset();
  });

  test('Split PDF writes page-1..N into a new folder beside an existing one', async () => {
    textPdf(file('report.pdf'), 3);
    mkdirSync(file('report'));
    await request('pdf-split', [file('report.pdf')]);
    await waitFor(
      () => existsSync(file('report(1)')) && readdirSync(file('report(1)')).length === 3,
      {
        what: 'three page files',
      },
    );
    await runEnded();
    assert.deepEqual(readdirSync(file('report(1)')).sort(), [
      'page-1.pdf',
      'page-2.pdf',
      'page-3.pdf',
    ]);
    for (const n of [1, 2, 3]) {
      const part = join(file('report(1)'), `page-${n}.pdf`);
      assert.equal(pdfInfo(part).pages, 1);
      assert.deepEqual(pdfText(part), [`Page${n}`]);
    }
    await shot('pdf-split-done');
  });

  test('Merge PDF joins in list order under a free name and never starts by itself', async () => {
    textPdf(file('b.pdf'), 2, 'B');
    textPdf(file('a.pdf'), 1, 'A');
    writeFileSync(file('summary.pdf'), 'taken');
    await request('pdf-merge', [file('b.pdf'), file('a.pdf')]);
    await rowsListed(2);
    await sleep(1000);
    assert.ok(!existsSync(file('summary(1).pdf')));
    await page.type('[data-file-name]', 'summary');
    await page.click('[data-process]');
    await waitForFiles([file('summary(1).pdf')], 'the merged PDF');
    await runEnded();
    assert.deepEqual(pdfText(file('summary(1).pdf')), ['B1', 'B2', 'A1']);
    assert.equal(readFileSync(file('summary.pdf'), 'utf8'), 'taken');
    assert.match(await page.text('[data-completion]'), /^2 PDFs merged\.$/);
    await shot('pdf-merge-done');
    await reset();
  });

  test('every PDF panel empty, listed, running, finished and failed', async () => {
    await setAutoStart(false);
    const states = join(profile.home, 'states');
    mkdirSync(states);
    const at = (name) => join(states, name);
    textPdf(at('doc.pdf'), 40);
    textPdf(at('short.pdf'), 2);
    await photoPdf(at('photos.pdf'), 24, at('photos.jpg'));
    largePdf(at('large.pdf'), 60);
    writeFileSync(at('notes.txt'), 'not a PDF');
    lockedPdf(at('short.pdf'), at('locked.pdf'));
    const damaged = at('damaged.pdf');

    const tools = [
      // tool, what it lists, what runs long, the preparation of a run that fails
      ['pdf-convert', [at('doc.pdf'), at('notes.txt')], [at('doc.pdf')]],
      ['pdf-compress', [at('photos.pdf'), at('short.pdf')], [at('photos.pdf')]],
      ['pdf-encrypt', [at('photos.pdf'), at('short.pdf')], [at('photos.pdf')]],
      ['pdf-split', [at('short.pdf'), at('locked.pdf')], [at('large.pdf')]],
      [
        'pdf-merge',
        [at('large.pdf'), at('locked.pdf'), at('short.pdf')],
        [at('large.pdf'), at('short.pdf')],
      ],
    ];
    for (const [tool, listed, slow] of tools) {
      await show(tool);
      await shot(`${tool}-empty`);
      await hand(tool, listed);
      // Split and Merge read each document whole at intake: the large one takes a while.
      await rowsListed(listed.length, 120_000);
      if (tool === 'pdf-encrypt') {
        await page.type('[data-password="owner"]', 'owner');
        await page.type('[data-password="user"]', 'user');
      }
      if (tool === 'pdf-merge') await page.type('[data-file-name]', 'joined');
      await shot(`${tool}-listed`);
      await reset();

      await hand(tool, slow);
      await rowsListed(slow.length, 120_000);
      if (tool === 'pdf-encrypt') {
        await page.type('[data-password="owner"]', 'owner');
        await page.type('[data-password="user"]', 'user');
      }
      if (tool === 'pdf-merge') await page.type('[data-file-name]', 'joined');
      await page.click('[data-process]');
      await running();
      await shot(`${tool}-running`);
      await runEnded();
      await shot(`${tool}-finished`);
      await reset();

      // Listed as a PDF, damaged before the run.
      textPdf(damaged, 1);
      await hand(tool, tool === 'pdf-merge' ? [damaged, at('short.pdf')] : [damaged]);
      await rowsListed(tool === 'pdf-merge' ? 2 : 1);
      writeFileSync(damaged, '%PDF-1.4 damaged');
      if (tool === 'pdf-encrypt') {
        await page.type('[data-password="owner"]', 'owner');
        await page.type('[data-password="user"]', 'user');
      }
      if (tool === 'pdf-merge') await page.type('[data-file-name]', 'joined');
      await page.click('[data-process]');
      if (tool === 'pdf-merge') {
        const box = () =>
          app.execute(
            'app',
            'return document.querySelector("[data-message].text-red-300")?.textContent ?? null',
          );
        await waitFor(async () => (await box()) !== null, { what: 'the failed merge' });
        // One box for the whole merge: it names the file at fault.
        assert.equal(await box(), 'damaged.pdf: This file is damaged or is not a PDF.');
      } else {
        await runEnded();
        assert.equal(
          await app.execute(
            'app',
            'return document.querySelector("[data-failed]")?.getAttribute("data-failed")',
          ),
          'This file is damaged or is not a PDF.',
        );
      }
      await shot(`${tool}-failed`);
      await reset();
    }
    await setAutoStart(true);
  });
});
