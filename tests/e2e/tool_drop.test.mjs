// Files dropped on the tool window from another program: the tool shown lists them and waits
// for the user (a drop never starts a run), a folder is named and left out, a file of another
// kind is listed with its tag and skipped, and the run writes its result beside the input.
// The program runs on an X display of its own, where the test moves the pointer.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Pointer } from './lib/pointer.mjs';
import { Profile, Running } from './lib/program.mjs';
import { privateSession } from './lib/private_session.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

const DRAWING = `<?xml version="1.0" encoding="UTF-8"?>
<!-- drawn by hand, with room to spare -->
<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">
  <g>
    <rect x="0" y="0" width="24" height="24" fill="#ff0000" />
  </g>
</svg>
`;

describe('dropping files on the tool window', () => {
  const profile = new Profile('tool-drop');
  let session;
  let app;
  let folder;
  const rows = () =>
    app.execute(
      'app',
      `return [...document.querySelectorAll('[data-file]')].map((row) => ({
         path: row.dataset.file,
         unsupported: row.textContent.includes('/ Unsupported'),
       }))`,
    );

  before(async () => {
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: true } });
    folder = join(profile.home, 'drawings');
    mkdirSync(join(folder, 'more'), { recursive: true });
    writeFileSync(join(folder, 'logo mark.svg'), DRAWING);
    writeFileSync(join(folder, 'notes.txt'), 'not a drawing');
    session = await privateSession();
    app = await Running.start(profile, { env: session.env });
    await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
      what: 'the tool window',
    });
    await app.waitUntilReady('app');
    await waitFor(() => app.execute('app', 'return !document.querySelector("[data-loading]")'), {
      what: 'the tool window to be ready',
    });
    await app.execute('app', `document.querySelector('nav [data-value="svg-optimize"]').click()`);
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-dropzone]")'), {
      what: 'SVG Optimize',
    });
  });
  after(async () => {
    await app?.stop();
    await session?.stop();
    profile.remove();
  });

  test('lists the files without starting, names the folder, then optimizes on request', async () => {
    const pointer = new Pointer(app, session.env);
    await pointer.locate('^Vantorel$');
    const names = ['logo mark.svg', 'more', 'notes.txt'];
    await pointer.dropFiles(
      names.map((name) => join(folder, name)),
      '[data-dropzone]',
    );

    await waitFor(async () => (await rows()).length === 2, { what: 'the dropped files listed' });
    assert.deepEqual(await rows(), [
      { path: join(folder, 'logo mark.svg'), unsupported: false },
      { path: join(folder, 'notes.txt'), unsupported: true },
    ]);
    const notices = await app.execute(
      'app',
      `return [...document.querySelectorAll('[data-message]')].map((pill) => pill.textContent)`,
    );
    assert.ok(notices.includes('more is a folder: add the files inside it.'), notices.join());
    await sleep(1500);
    const output = join(folder, 'logo mark-optimized.svg');
    assert.ok(!existsSync(output), 'a drop started a run');

    await app.execute('app', 'document.querySelector("[data-process]").click()');
    await waitForFiles([output], 'the optimized drawing');
    assert.ok(statSync(output).size < DRAWING.length);
    // The drawing still scales: its viewBox stays.
    assert.ok(readFileSync(output, 'utf8').includes('viewBox'));
    // The text file went to the optimizer too, failed alone, and the run ended.
    await waitFor(() => app.execute('app', 'return !!document.querySelector("[data-reset]")'), {
      what: 'the end of the run',
    });
    const failed = await app.execute(
      'app',
      'return [...document.querySelectorAll("[data-failed]")].length',
    );
    assert.equal(failed, 1);
  });
});
