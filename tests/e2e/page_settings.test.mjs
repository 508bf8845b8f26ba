// What the native side tells a page about itself: the installation's service settings, frozen
// before any page script runs and admitted by the page policy; the address its window shows;
// and the file list a file-manager action hands over.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { CountingServer } from './lib/fake_server.mjs';
import { IDENTIFIER, PAGE_ORIGIN, Profile, programPath, Running } from './lib/program.mjs';
import { waitFor } from './lib/wait.mjs';

// One loopback server per service, so the policy check tells the services apart.
const SERVICES = [
  'hosted_database',
  'analytics',
  'event_collector',
  'content_server',
  'connectivity_probe',
  'page_analytics',
  'error_reporting',
  'unlisted',
];
const APP_ID = '0A1B2C3D-0000-4000-8000-00000000ABCD';
const SECRET = 'sk-test-never-in-a-page';

describe('page settings, window address and hand-over list', () => {
  const profile = new Profile('page-settings');
  const servers = {};
  let app;
  let expected;

  before(async () => {
    for (const name of SERVICES) servers[name] = await CountingServer.start();
    const at = (name) => servers[name].origin;
    const dsn = at('error_reporting').replace('http://', 'http://publickey@') + '/42';
    profile.writeInstallation({
      endpoints: {
        hosted_database: at('hosted_database'),
        analytics: `${at('analytics')}/v2/`,
        event_collector: `${at('event_collector')}/`,
        content_server: at('content_server'),
        connectivity_probe: at('connectivity_probe'),
        page_analytics: `${at('page_analytics')}/api/event`,
        product_website: 'https://product.example',
      },
      analytics: { app_id: APP_ID },
      error_reporting: { dsn },
      page_analytics: { site_id: 'vantorel.example' },
      constants: { OPEN_API_KEY: SECRET },
    });
    expected = {
      SUPABASE_URL: at('hosted_database'),
      TELEMETRY_DECK_ID: APP_ID,
      TELEMETRY_TARGET: `${at('analytics')}/v2/`,
      TELEGRAM_EVENT_URL: `${at('event_collector')}/app/vantorelEvent`,
      LIBRARY_CDN: `${at('content_server')}/libraries`,
      CONNECTIVITY_PROBE_URL: at('connectivity_probe'),
      ERROR_REPORTING_DSN: dsn,
      PRODUCT_WEBSITE: 'https://product.example',
      PAGE_ANALYTICS_ENDPOINT: `${at('page_analytics')}/api/event`,
      PAGE_ANALYTICS_SITE_ID: 'vantorel.example',
      // The video platform as the installation beside the program names it.
      VIDEO_PLATFORM_DOMAIN: 'youtube.com',
      VIDEO_PLATFORM_EMBED: 'https://www.youtube.com/embed',
      // The AI text service's address, as the installation beside the program ships it.
      AI_TEXT_URL: 'https://api.openai.com/v1/chat/completions',
      // The digests of the tool archives the build made.
      LIBRARY_DIGESTS: JSON.parse(
        readFileSync(join(dirname(programPath()), 'libraries', 'digests.json'), 'utf8'),
      ),
    };
    app = await Running.start(profile);
    await app.openSplash();
  });
  after(async () => {
    await app?.stop();
    for (const server of Object.values(servers)) await server.stop();
    profile.remove();
  });

  test('every page starts with the same frozen settings and no service key', async () => {
    for (const label of ['tray', 'splash']) {
      const seen = await app.execute(
        label,
        `'use strict';
         const settings = window.__FW_PAGE_SETTINGS__;
         const descriptor = Object.getOwnPropertyDescriptor(window, '__FW_PAGE_SETTINGS__');
         let assigned = 'no error';
         try { settings.SUPABASE_URL = 'https://elsewhere.example'; } catch (e) { assigned = e.name; }
         let replaced = 'no error';
         try { window.__FW_PAGE_SETTINGS__ = {}; } catch (e) { replaced = e.name; }
         return {
           settings: { ...settings },
           frozen: Object.isFrozen(settings),
           writable: descriptor.writable,
           configurable: descriptor.configurable,
           assigned,
           replaced,
         };`,
      );
      assert.deepEqual(
        seen,
        {
          settings: expected,
          frozen: true,
          writable: false,
          configurable: false,
          assigned: 'TypeError',
          replaced: 'TypeError',
        },
        label,
      );
      const text = JSON.stringify(seen.settings);
      assert.ok(!text.includes(SECRET), `${label} sees a service key`);
    }
    // The key stays reachable the one way meant for it.
    assert.deepEqual(await app.invoke('tray', 'get_constant_value', { key: 'OPEN_API_KEY' }), {
      ok: SECRET,
    });
  });

  test('the page policy lets pages reach each configured service and nothing else', async () => {
    const targets = {
      SUPABASE_URL: expected.SUPABASE_URL,
      TELEMETRY_TARGET: expected.TELEMETRY_TARGET,
      TELEGRAM_EVENT_URL: expected.TELEGRAM_EVENT_URL,
      LIBRARY_CDN: expected.LIBRARY_CDN,
      CONNECTIVITY_PROBE_URL: expected.CONNECTIVITY_PROBE_URL,
      PAGE_ANALYTICS_ENDPOINT: expected.PAGE_ANALYTICS_ENDPOINT,
      // The error reporter sends to the host of its client address, without the key part.
      ERROR_REPORTING_DSN: `${servers.error_reporting.origin}/api/42/envelope/`,
      unlisted: `${servers.unlisted.origin}/`,
    };
    const outcomes = await app.executeAsync(
      'tray',
      `const [targets, done] = arguments;
       const outcomes = {};
       Promise.all(Object.entries(targets).map(async ([name, url]) => {
         const probe = new URL(url);
         probe.searchParams.set('policy-check', name);
         try {
           outcomes[name] = (await fetch(probe, { cache: 'no-store' })).status;
         } catch (e) {
           outcomes[name] = e.name;
         }
       })).then(() => done(outcomes));`,
      [targets],
    );
    assert.deepEqual(outcomes, {
      SUPABASE_URL: 200,
      TELEMETRY_TARGET: 200,
      TELEGRAM_EVENT_URL: 200,
      LIBRARY_CDN: 200,
      CONNECTIVITY_PROBE_URL: 200,
      PAGE_ANALYTICS_ENDPOINT: 200,
      ERROR_REPORTING_DSN: 200,
      unlisted: 'TypeError',
    });
    const checked = servers.unlisted.requests.filter((r) => r.url.includes('policy-check'));
    assert.deepEqual(checked, [], 'a blocked request reached its server');
  });

  test("a window's address follows in-page changes of its query", async () => {
    const url = (label) => app.invoke('tray', 'plugin:window|url', { label });
    assert.deepEqual(await url('tray'), { ok: `${PAGE_ORIGIN}/tray.html` });
    assert.deepEqual(await url('splash'), { ok: `${PAGE_ORIGIN}/splash.html` });

    await app.execute('tray', "history.replaceState(null, '', '?media=video&action=video-trim')");
    await waitFor(
      async () =>
        (await url('tray')).ok === `${PAGE_ORIGIN}/tray.html?media=video&action=video-trim`,
      { what: 'the new address of the tray window' },
    );
    // The address as the page itself reads it: same text.
    assert.equal(await app.execute('tray', 'return location.href'), (await url('tray')).ok);

    assert.deepEqual(await url('nowhere'), { err: 'window `nowhere` not found', type: 'string' });
    assert.deepEqual(await app.invoke('splash', 'plugin:window|url', { label: 'tray' }), {
      err: 'Command plugin:window|url not allowed by ACL',
      type: 'string',
    });
  });

  test('the hand-over list is read from the hand-over folder only', async () => {
    const folder = join(profile.cache, IDENTIFIER, 'hand-over');
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    const list = join(folder, 'list-e2e');
    writeFileSync(list, '\uFEFF/home/u/photo one.png\r\n/home/u/caf\u00e9.mp4\n', {
      mode: 0o600,
    });
    assert.deepEqual(await app.invoke('tray', 'read_hand_over_list', { path: list }), {
      ok: '/home/u/photo one.png\r\n/home/u/caf\u00e9.mp4\n',
    });
    // A list serves one hand-over and goes once read.
    assert.equal(existsSync(list), false);

    const elsewhere = join(profile.home, 'list-e2e');
    writeFileSync(elsewhere, '/etc/passwd\n', { mode: 0o600 });
    // Written out: path.join would resolve the ".." itself.
    for (const path of [elsewhere, `${folder}/../hand-over/list-e2e`]) {
      assert.deepEqual(await app.invoke('tray', 'read_hand_over_list', { path }), {
        err: `List file is outside the hand-over folder: ${path}`,
        type: 'string',
      });
    }
  });
});
