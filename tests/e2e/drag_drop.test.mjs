// Files dragged from another program onto a window: the page under the pointer, and only that
// page, hears the drag with the files' real paths, and a drop is never followed by a leave. A
// dropped file outside the home folder becomes readable for that window alone, and only once
// dropped. The program runs on an X display of its own, where the test moves the pointer.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { Profile, Running, testFixture } from './lib/program.mjs';
import { privateSession, startFixture } from './lib/private_session.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const run = promisify(execFile);
const EVENTS = ['fw://drag-enter', 'fw://drag-over', 'fw://drag-drop', 'fw://drag-leave'];
// Longer than the program waits before it passes a leave on.
const SETTLE_MS = 600;

const SOURCE = { x: 20, y: 20, width: 160, height: 120 };

describe('dragging files onto a window', () => {
  const profile = new Profile('drag-drop');
  let session;
  let app;
  let source;
  let target; // where the drop window lies on the screen
  let paths;

  const xdotool = (...args) => run('xdotool', args, { env: { ...process.env, ...session.env } });
  const heard = (label) => app.execute(label, 'return window.__drags');
  const clear = (label) => app.execute(label, 'window.__drags = []');

  // Presses on the drag source and moves the pointer to `to` in steps, as a hand would.
  async function dragTo(to, { release }) {
    const from = { x: SOURCE.x + SOURCE.width / 2, y: SOURCE.y + SOURCE.height / 2 };
    await xdotool('mousemove', '--sync', String(from.x), String(from.y));
    await xdotool('mousedown', '1');
    const steps = 12;
    for (let i = 1; i <= steps; i++) {
      const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
      const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
      await xdotool('mousemove', String(x), String(y));
      await sleep(40);
    }
    if (release) await xdotool('mouseup', '1');
  }

  before(async () => {
    session = await privateSession();
    app = await Running.start(profile, { env: session.env });
    // A window of the application's own pages, placed away from the drag source.
    const made = await app.invoke('tray', 'plugin:webview|create_webview_window', {
      options: {
        label: 'report',
        url: 'report.html',
        title: 'Drop target',
        width: 400,
        height: 300,
        decorations: false,
        center: true,
      },
    });
    assert.deepEqual(made, { ok: { label: 'report' } });
    for (const label of ['report', 'tray']) {
      await app.execute(
        label,
        `window.__drags = [];
         for (const name of arguments[0]) {
           window.__FW__.listen(name, (payload) => window.__drags.push({ name, payload }));
         }
         // As the application's pages do: the page takes the drop, so the view accepts it.
         for (const type of ['dragover', 'drop']) {
           document.addEventListener(type, (event) => event.preventDefault());
         }`,
        [EVENTS],
      );
    }
    const { stdout } = await xdotool('search', '--sync', '--name', '^Drop target$');
    const id = stdout.trim().split('\n')[0];
    const geometry = (await xdotool('getwindowgeometry', '--shell', id)).stdout;
    const value = (key) => Number(new RegExp(`^${key}=(\\d+)$`, 'm').exec(geometry)[1]);
    target = { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
    assert.ok(target.x > SOURCE.x + SOURCE.width, `the windows overlap: ${geometry}`);

    // The second file lies outside every folder the pages reach.
    mkdirSync(join(profile.root, 'elsewhere'));
    paths = [join(profile.home, 'photo one.png'), join(profile.root, 'elsewhere', 'caf\u00e9.mp4')];
    for (const path of paths) writeFileSync(path, 'x');
    const uris = [
      pathToFileURL(paths[0]).href,
      'https://example.test/page.html',
      pathToFileURL(paths[1]).href,
    ];
    assert.match(uris[0], /photo%20one\.png$/);
    assert.match(uris[2], /caf%C3%A9\.mp4$/);
    source = startFixture(
      testFixture('drag_source'),
      [String(SOURCE.x), String(SOURCE.y), ...uris],
      { ...process.env, ...session.env },
    );
    await source.waitForLine(/^ready$/, 'the drag source to show');
  });
  after(async () => {
    await source?.stop();
    await app?.stop();
    await session?.stop();
    profile.remove();
  });

  const read = (label, path) => app.invoke(label, 'plugin:fs|read_file', { path });

  test('a drop gives the real paths at the drop point, and no leave after it', async () => {
    // Before the drop no page may read the file outside.
    assert.deepEqual(await read('report', paths[1]), {
      err: `forbidden path: ${paths[1]}`,
      type: 'string',
    });
    const point = { x: target.x + 150, y: target.y + 100 };
    await dragTo(point, { release: true });
    await waitFor(async () => (await heard('report')).some((e) => e.name === 'fw://drag-drop'), {
      what: 'the drop to reach the page',
    });
    await sleep(SETTLE_MS);
    const events = await heard('report');
    const names = events.map((e) => e.name);
    assert.equal(names[0], 'fw://drag-enter', names.join());
    assert.equal(names.at(-1), 'fw://drag-drop', names.join());
    assert.ok(!names.includes('fw://drag-leave'), names.join());
    assert.deepEqual(
      names.slice(1, -1).filter((name) => name !== 'fw://drag-over'),
      [],
      names.join(),
    );

    const [enter, drop] = [events[0].payload, events.at(-1).payload];
    assert.deepEqual(enter.paths, paths);
    assert.deepEqual(drop.paths, paths);
    // Page points: the place in the window where the button went up.
    assert.deepEqual(drop.position, { x: 150, y: 100 });
    assert.ok(
      enter.position.x >= 0 && enter.position.x <= 150 && enter.position.y >= 0,
      JSON.stringify(enter.position),
    );
    for (const over of events.slice(1, -1))
      assert.deepEqual(Object.keys(over.payload), ['position']);

    assert.deepEqual(await heard('tray'), [], 'another window heard of the drag');
    await source.waitForLine(/^ended$/, 'the drag to end');

    // What the user dropped is the window's to read; another window gains nothing.
    assert.deepEqual(await read('report', paths[1]), { ok: { base64: 'eA==' } });
    assert.deepEqual(await read('tray', paths[1]), {
      err: `forbidden path: ${paths[1]}`,
      type: 'string',
    });
  });

  test('a drag that passes over the window and goes back ends with a leave', async () => {
    await clear('report');
    source.lines.length = 0;
    await dragTo({ x: target.x + 60, y: target.y + 60 }, { release: false });
    await waitFor(async () => (await heard('report')).length > 0, {
      what: 'the drag to enter the window',
    });
    // Back over the source, where the drag ends without a drop on the window.
    await xdotool('mousemove', String(SOURCE.x + 40), String(SOURCE.y + 40));
    await sleep(100);
    await xdotool('mousemove', String(SOURCE.x + 50), String(SOURCE.y + 50));
    await xdotool('mouseup', '1');
    await source.waitForLine(/^ended$/, 'the drag to end');
    await waitFor(async () => (await heard('report')).some((e) => e.name === 'fw://drag-leave'), {
      what: 'the leave to reach the page',
    });
    await sleep(SETTLE_MS);
    const names = (await heard('report')).map((e) => e.name);
    assert.equal(names[0], 'fw://drag-enter', names.join());
    assert.equal(names.at(-1), 'fw://drag-leave', names.join());
    assert.ok(!names.includes('fw://drag-drop'), names.join());
    assert.deepEqual((await heard('report'))[0].payload.paths, paths);
    assert.deepEqual(await heard('tray'), []);
  });
});
