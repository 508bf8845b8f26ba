// Every page is served with its content-security policy: scripts only from the program's own
// origin (inline scripts never run), requests only to the origins the installation names.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { after, before, describe, test } from 'node:test';
import { CountingServer } from './lib/fake_server.mjs';
import { PAGE_ORIGIN, Profile, Running } from './lib/program.mjs';

const PAGES = ['app', 'tray', 'settings', 'onboarding', 'splash', 'report'];
// Each page holds one script element with a src and no text: its hash is that of "".
const EMPTY_SCRIPT_HASH = "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='";

// Fetches each path from the page and hands back status, headers and the body as Base64.
const FETCH_ALL = `const [paths, done] = arguments;
  Promise.all(paths.map(async (path) => {
    const response = await fetch(path);
    const body = new Uint8Array(await response.arrayBuffer());
    let binary = '';
    for (const byte of body) binary += String.fromCharCode(byte);
    return {
      path,
      status: response.status,
      type: response.headers.get('content-type'),
      policy: response.headers.get('content-security-policy'),
      body: btoa(binary),
    };
  })).then(done, (error) => done({ error: String(error) }));`;

function parsePolicy(header) {
  const directives = new Map();
  for (const part of header.split(';')) {
    const [name, ...sources] = part.trim().split(/\s+/);
    if (name) directives.set(name, sources);
  }
  return directives;
}

describe('page policy', () => {
  const profile = new Profile('page-policy');
  let contentServer;
  let unlistedServer;
  let app;

  before(async () => {
    contentServer = await CountingServer.start();
    unlistedServer = await CountingServer.start();
    profile.writeInstallation({ endpoints: { content_server: contentServer.origin } });
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    await contentServer?.stop();
    await unlistedServer?.stop();
    profile.remove();
  });

  test('every page carries the policy with its script hashes; other assets carry none', async () => {
    const answers = await app.executeAsync('tray', FETCH_ALL, [
      [...PAGES.map((page) => `/${page}.html`), '/tray'],
    ]);
    assert.ok(Array.isArray(answers), JSON.stringify(answers));

    const entryScripts = new Set();
    for (const answer of answers) {
      assert.equal(answer.status, 200, answer.path);
      assert.match(answer.type, /^text\/html/, answer.path);
      assert.ok(answer.policy, `${answer.path} has no policy header`);
      const policy = parsePolicy(answer.policy);
      const scriptSources = policy.get('script-src') ?? [];
      assert.ok(scriptSources.includes("'self'"), `${answer.path}: script-src lacks 'self'`);
      assert.ok(scriptSources.includes(EMPTY_SCRIPT_HASH), `${answer.path}: page hash missing`);
      assert.ok(
        !(policy.get('connect-src') ?? []).includes(unlistedServer.origin),
        `${answer.path}: an unlisted origin may be reached`,
      );
      assert.ok(
        (policy.get('connect-src') ?? []).includes(contentServer.origin),
        `${answer.path}: the content server is not listed`,
      );
      const html = Buffer.from(answer.body, 'base64').toString('utf8');
      for (const [, src] of html.matchAll(/<script[^>]*\ssrc="([^"]+)"/g)) entryScripts.add(src);
    }
    // Two fetches of one page give the same policy (no nonces).
    assert.equal(answers.at(-1).policy, answers.find((a) => a.path === '/tray.html').policy);

    // The shared hashes are those of the script files themselves.
    const scriptHashes = parsePolicy(answers[0].policy)
      .get('script-src')
      .filter((source) => source.startsWith("'sha256-"));
    const scripts = await app.executeAsync('tray', FETCH_ALL, [[...entryScripts]]);
    assert.ok(Array.isArray(scripts) && scripts.length === PAGES.length, JSON.stringify(scripts));
    for (const script of scripts) {
      assert.equal(script.status, 200, script.path);
      assert.match(script.type, /javascript/, script.path);
      assert.equal(script.policy, null, `${script.path} carries a policy header`);
      const digest = createHash('sha256')
        .update(Buffer.from(script.body, 'base64'))
        .digest('base64');
      assert.ok(
        scriptHashes.includes(`'sha256-${digest}'`),
        `${script.path}: hash not in script-src`,
      );
    }
  });

  test('module scripts run, inline scripts do not, inline styles apply', async () => {
    const outcome = await app.executeAsync(
      'tray',
      `const done = arguments[arguments.length - 1];
       const report = () => {
         const box = getComputedStyle(document.getElementById('policy-probe'));
         done({
           moduleRan: document.body.dataset.ready === '1',
           inlineRan: window.__inlineRan,
           blockedByPolicy,
           width: box.width,
           height: box.height,
         });
       };
       // The report of the refused script arrives as an event of its own; without one, answer
       // after a generous while so the assertion (not a time-out) tells what went wrong.
       let blockedByPolicy = false;
       const fallback = setTimeout(report, 10000);
       document.addEventListener('securitypolicyviolation', (event) => {
         if (!event.violatedDirective.startsWith('script-src')) return;
         blockedByPolicy = true;
         clearTimeout(fallback);
         report();
       });

       const style = document.createElement('style');
       style.textContent = '#policy-probe { width: 123px; }';
       document.head.appendChild(style);
       const probe = document.createElement('div');
       probe.id = 'policy-probe';
       probe.setAttribute('style', 'height: 45px');
       document.body.appendChild(probe);

       window.__inlineRan = false;
       const script = document.createElement('script');
       script.textContent = 'window.__inlineRan = true;';
       document.head.appendChild(script);`,
    );
    assert.deepEqual(outcome, {
      moduleRan: true,
      inlineRan: false,
      blockedByPolicy: true,
      width: '123px',
      height: '45px',
    });
  });

  test('scripts from any other origin are refused, also from a listed connect origin', async () => {
    const outcome = await app.executeAsync(
      'tray',
      `const [src, done] = arguments;
       const script = document.createElement('script');
       script.onload = () => done('loaded');
       script.onerror = () => done('refused');
       script.src = src;
       document.head.appendChild(script);`,
      [`${contentServer.origin}/remote-script.js`],
    );
    assert.equal(outcome, 'refused');
    assert.ok(!contentServer.requests.some((r) => r.url === '/remote-script.js'));
  });

  test('requests reach the listed content server and never an unlisted origin', async () => {
    const request = `const [kind, url, done] = arguments;
      if (kind === 'fetch') {
        fetch(url).then((r) => r.json()).then((body) => done({ ok: body }), (e) => done({ failed: String(e) }));
      } else {
        const xhr = new XMLHttpRequest();
        xhr.open('GET', url);
        xhr.onload = () => done({ ok: JSON.parse(xhr.responseText) });
        xhr.onerror = () => done({ failed: 'error' });
        try { xhr.send(); } catch (e) { done({ failed: String(e) }); }
      }`;
    const cases = [
      { kind: 'fetch', server: unlistedServer, reached: false },
      { kind: 'xhr', server: unlistedServer, reached: false },
      { kind: 'fetch', server: contentServer, reached: true },
      { kind: 'xhr', server: contentServer, reached: true },
    ];
    for (const { kind, server, reached } of cases) {
      const path = `/${kind}-probe`;
      const outcome = await app.executeAsync('tray', request, [kind, server.origin + path]);
      const name = `${kind} to ${server === contentServer ? 'content server' : 'unlisted origin'}`;
      if (reached) assert.deepEqual(outcome, { ok: { reached: path } }, name);
      else assert.ok('failed' in outcome, `${name}: ${JSON.stringify(outcome)}`);
    }
    // Whatever the unlisted origin would have got was sent before the last listed request.
    assert.deepEqual(unlistedServer.requests, []);
    assert.deepEqual(
      contentServer.requests.filter((r) => r.url.endsWith('-probe')).map((r) => [r.url, r.origin]),
      [
        ['/fetch-probe', PAGE_ORIGIN],
        ['/xhr-probe', PAGE_ORIGIN],
      ],
    );
  });
});
