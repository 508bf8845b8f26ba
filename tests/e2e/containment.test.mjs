// What one bad page script cannot do. A window's top-level document is always one of our
// pages: no kind of navigation replaces it with a document of an outside origin, and no outside
// document ever gets the bridge, also not one in a frame the page's policy allows. A recursive
// remove never takes what the scope would refuse to name.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { listenOnLoopback } from './lib/fake_server.mjs';
import { PAGE_ORIGIN, Profile, Running } from './lib/program.mjs';
import { waitFor } from './lib/wait.mjs';

// What a document of the outside origin does once it runs: it tells its server whether the
// bridge is there and what a call through the raw message handler gets.
const PROBE = `<script>
  const report = (what) => fetch('/report?' + new URLSearchParams(what), { mode: 'no-cors' });
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.fw;
  const state = { page: location.pathname, bridge: typeof window.__FW__, handler: typeof handler };
  if (handler) {
    handler.postMessage({ cmd: 'get_system_architecture', args: {} }).then(
      (reply) => report({ ...state, reply: JSON.stringify(reply) }),
      (error) => report({ ...state, reply: 'failed ' + error }),
    );
  } else {
    report(state);
  }
</script>`;

class OutsideServer {
  static start() {
    return listenOnLoopback(new OutsideServer());
  }

  constructor() {
    this.requests = [];
    this.http = http.createServer((request, response) => {
      const url = new URL(request.url, 'http://127.0.0.1');
      this.requests.push({ path: url.pathname, query: Object.fromEntries(url.searchParams) });
      let body = PROBE;
      if (url.pathname === '/frame.html') {
        // A frame of an origin the page's policy lets it embed, turning on the page.
        body += `<script>
          try {
            top.location.href = ${JSON.stringify(`${this.origin}/outside-frame.html`)};
            report({ page: 'frame-after-navigation', outcome: 'asked' });
          } catch (error) {
            report({ page: 'frame-after-navigation', outcome: 'engine refused: ' + error.name });
          }</script>`;
      }
      response.writeHead(200, { 'content-type': 'text/html' });
      response.end(body);
    });
  }

  received(path) {
    return this.requests.filter((r) => r.path === path);
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}

// Each kind of top-level navigation, started by a script of the tray page.
const KINDS = [
  { kind: 'script', run: 'location.href = url;' },
  { kind: 'assign', run: 'location.assign(url);' },
  {
    kind: 'meta-refresh',
    run: `const meta = document.createElement('meta');
          meta.httpEquiv = 'refresh';
          meta.content = '0;url=' + url;
          document.head.appendChild(meta);`,
  },
  {
    kind: 'link',
    run: `const link = document.createElement('a');
          link.href = url;
          link.target = '_top';
          document.body.appendChild(link);
          link.click();`,
  },
  {
    kind: 'form',
    run: `const form = document.createElement('form');
          form.method = 'GET';
          form.action = url;
          form.target = '_top';
          document.body.appendChild(form);
          form.submit();`,
  },
];

describe('containment of page scripts', () => {
  const profile = new Profile('containment');
  let outside;
  let app;

  before(async () => {
    outside = await OutsideServer.start();
    // The page policy lets the video platform's pages into frames: the test server is that.
    profile.writeInstallation({ endpoints: { video_platform_web: outside.origin } });
    app = await Running.start(profile);
    await app.execute('tray', 'window.__sameDocument = "kept"; return 0;');
  });
  after(async () => {
    await app?.stop();
    await outside?.stop();
    profile.remove();
  });

  const refusedInLog = (path) =>
    profile
      .readLog()
      .split('\n')
      .some(
        (line) => line.includes('window `tray` refused') && line.includes(outside.origin + path),
      );

  test('every kind of top-level navigation to an outside origin is refused', async () => {
    for (const { kind, run } of KINDS) {
      const path = `/outside-${kind}.html`;
      await app.execute('tray', `const url = arguments[0]; ${run} return 0;`, [
        outside.origin + path,
      ]);
      await waitFor(() => refusedInLog(path), { what: `the refusal of the ${kind} navigation` });
    }
    // Links and forms are refused before anything is sent.
    assert.deepEqual(outside.received('/outside-link.html'), []);
    assert.deepEqual(outside.received('/outside-form.html'), []);

    // The tray still shows the same document of ours, and its bridge answers.
    assert.deepEqual(await app.execute('tray', 'return [location.href, window.__sameDocument];'), [
      `${PAGE_ORIGIN}/tray.html`,
      'kept',
    ]);
    assert.deepEqual(await app.invoke('tray', 'get_system_architecture'), { ok: 'x86_64' });
    // No outside document ever ran in the window.
    assert.deepEqual(outside.received('/report'), []);
  });

  test('a frame of another origin gets no bridge and cannot turn the page away', async () => {
    await app.execute(
      'tray',
      `const frame = document.createElement('iframe');
       frame.src = arguments[0];
       document.body.appendChild(frame);
       return 0;`,
      [`${outside.origin}/frame.html`],
    );
    const framed = await waitFor(
      () => outside.received('/report').find((r) => r.query.page === '/frame.html'),
      { what: 'the framed document to report' },
    );
    // The message handler may be visible to the frame; a call through it is refused.
    assert.equal(framed.query.bridge, 'undefined');
    if (framed.query.handler !== 'undefined') {
      assert.match(framed.query.reply, /not allowed by ACL/);
      assert.doesNotMatch(framed.query.reply, /x86_64/);
    }
    const tried = await waitFor(
      () => outside.received('/report').find((r) => r.query.page === 'frame-after-navigation'),
      { what: 'the frame to try the top-level navigation' },
    );
    if (tried.query.outcome === 'asked') {
      await waitFor(() => refusedInLog('/outside-frame.html'), {
        what: 'the refusal of the navigation the frame asked for',
      });
    }
    // Whether the engine stops it first or we refuse its document, nothing outside is shown.
    assert.deepEqual(await app.execute('tray', 'return [location.href, window.__sameDocument];'), [
      `${PAGE_ORIGIN}/tray.html`,
      'kept',
    ]);
    assert.deepEqual(
      outside.received('/report').filter((r) => r.query.page === '/outside-frame.html'),
      [],
    );
    assert.deepEqual(await app.invoke('tray', 'get_system_architecture'), { ok: 'x86_64' });
  });

  test('a recursive remove of a folder holding a hidden file removes nothing', async () => {
    const folder = join(profile.home, 'project');
    mkdirSync(join(folder, 'photos'), { recursive: true });
    writeFileSync(join(folder, 'photos', 'a.png'), 'png');
    writeFileSync(join(folder, 'notes.txt'), 'notes');
    writeFileSync(join(folder, 'photos', '.secret'), 'hidden');
    const before = readdirSync(folder, { recursive: true }).sort();

    const removed = await app.invoke('tray', 'plugin:fs|remove', {
      path: folder,
      options: { recursive: true },
    });
    assert.deepEqual(removed, {
      err: `forbidden path: ${join(folder, 'photos', '.secret')}`,
      type: 'string',
    });
    assert.deepEqual(readdirSync(folder, { recursive: true }).sort(), before);

    // The home folder itself is never removed, whatever it holds.
    assert.deepEqual(
      await app.invoke('tray', 'plugin:fs|remove', {
        path: profile.home,
        options: { recursive: true },
      }),
      { err: `forbidden path: ${profile.home}`, type: 'string' },
    );
    assert.ok(existsSync(join(folder, 'notes.txt')));
  });
});
