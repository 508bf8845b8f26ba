// A 200 MB PDF split into its pages and merged with another through the Split PDF and Merge PDF
// panels: the documents go whole between the page and the disk on the binary path, never as
// JSON. A file of its own, since each large run takes minutes on a busy machine.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { largePdf, pdfInfo, pdfText, textPdf } from './lib/pdf_fixtures.mjs';
import { pageOf } from './lib/page_input.mjs';
import { startWithArguments } from './lib/launch.mjs';
import { startBus } from './lib/private_session.mjs';
import { Profile } from './lib/program.mjs';
import { waitFor } from './lib/wait.mjs';

describe('a 200 MB PDF', () => {
  const profile = new Profile('pdf-large');
  let bus;
  let app;
  let page;
  const large = join(profile.home, 'large');
  let pages = 0;

  const count = () => app.execute('app', 'return document.querySelectorAll("[data-file]").length');
  const runEnded = () =>
    waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
      what: 'the end of the run',
      timeout: 240_000,
    });

  async function list(tool, files) {
    await page.click('[data-tab-cell="pdf"]');
    await waitFor(
      () => app.execute('app', `return !!document.querySelector('nav [data-value="${tool}"]')`),
      { what: `the menu entry of ${tool}` },
    );
    await page.click(`nav [data-value="${tool}"]`);
    await waitFor(
      () => app.execute('app', `return !!document.querySelector('[data-panel="${tool}"]')`),
      { what: `the panel of ${tool}` },
    );
    await app.execute('tray', `window.__FW__.emit(arguments[0], { files: arguments[1] })`, [
      tool,
      files,
    ]);
    // Each PDF is read whole at intake, to learn whether it is encrypted.
    await waitFor(async () => (await count()) === files.length, {
      what: `${files.length} listed files`,
      timeout: 240_000,
      interval: 500,
    });
  }

  before(async () => {
    // Files handed over are only listed: each run starts with its button.
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: false } });
    mkdirSync(large, { recursive: true });
    pages = largePdf(join(large, 'big.pdf'), 200);
    textPdf(join(large, 'tail.pdf'), 1, 'Tail');
    bus = await startBus();
    const env = { DBUS_SESSION_BUS_ADDRESS: bus.address, FW_SINGLE_INSTANCE: '1' };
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

  // Each run of a document this size takes minutes on a busy machine: longer than a test's
  // usual time.
  const LONG = { timeout: 600_000 };

  test('splits into its pages', LONG, async () => {
    assert.ok(statSync(join(large, 'big.pdf')).size >= 200 * 1024 * 1024);
    await list('pdf-split', [join(large, 'big.pdf')]);
    await page.click('[data-process]');
    // The pages are written in a private folder that takes the name once all are there.
    await waitFor(() => existsSync(join(large, 'big', `page-${pages}.pdf`)), {
      what: 'the last page of the large PDF',
      timeout: 240_000,
      interval: 500,
    });
    await runEnded();
    assert.equal(readdirSync(join(large, 'big')).length, pages);
    assert.equal(pdfInfo(join(large, 'big', 'page-57.pdf')).pages, 1);
  });

  test('merges whole with another', LONG, async () => {
    await list('pdf-merge', [join(large, 'big.pdf'), join(large, 'tail.pdf')]);
    await page.type('[data-file-name]', 'whole');
    await page.click('[data-process]');
    const whole = join(large, 'whole.pdf');
    await waitFor(() => existsSync(whole) && statSync(whole).size > 0, {
      what: 'the merged large PDF',
      timeout: 240_000,
      interval: 500,
    });
    await runEnded();
    assert.equal(pdfInfo(whole).pages, pages + 1);
    assert.equal(pdfText(whole).at(-1), 'Tail1');
    assert.ok(statSync(whole).size >= 200 * 1024 * 1024);
  });
});
