// Usage signals and page analytics of a release build, against one loopback server that stands
// in for the event collector, the analytics service, the page-analytics endpoint and the
// connectivity probe and records every request: what goes out online, and that no signal goes
// out while the probe reports the machine offline.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { RecordingServer } from './lib/fake_server.mjs';
import { IDENTIFIER, Profile, Running } from './lib/program.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const APP_ID = '6F1C2D3E-4B5A-4C6D-8E7F-9A0B1C2D3E4F';
const SITE = 'vantorel.app';
const COLLECTOR = '/app/vantorelEvent';
const ANALYTICS = '/analytics/v2/';
const PAGE_EVENTS = '/api/event';
const PROBE = '/probe';

function installation(origin) {
  return {
    endpoints: {
      event_collector: origin,
      analytics: `${origin}${ANALYTICS}`,
      page_analytics: `${origin}${PAGE_EVENTS}`,
      connectivity_probe: `${origin}${PROBE}`,
    },
    analytics: { app_id: APP_ID },
    page_analytics: { site_id: SITE },
  };
}

function startProfile(name, server) {
  const profile = new Profile(name);
  profile.writeData({ name: 'Ada', settings: { enableHotkey: false } });
  profile.writeInstallation(installation(server.origin));
  return profile;
}

const storeOf = (profile) =>
  JSON.parse(readFileSync(join(profile.data, IDENTIFIER, 'data.bin'), 'utf8'));

describe('usage signals of a release build, online', () => {
  let server;
  let profile;
  let app;

  before(async () => {
    server = await RecordingServer.start();
    profile = startProfile('signals-online', server);
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    profile?.remove();
  });

  test('APP_START reaches the event collector with the exact record', async () => {
    const [request] = await waitFor(() => nonEmpty(server.received(COLLECTOR)), {
      what: 'the collector request',
    });
    const sessionID = storeOf(profile).session_id;
    const systemVersion = (await app.invoke('tray', 'plugin:os|version')).ok;
    const modelName = (await app.invoke('tray', 'get_mac_device_model', {})).ok;
    assert.equal(request.method, 'POST');
    assert.equal(request.headers['content-type'], 'application/json');
    assert.deepEqual(JSON.parse(request.body), {
      event: 'APP_START',
      payload: {
        appVersion: '0.0.319',
        majorMinorSystemVersion: systemVersion,
        modelName,
        userName: 'Ada',
      },
      sessionID,
    });
  });

  test('APP_START reaches the analytics service under the hashed user and the session', async () => {
    const [request] = await waitFor(() => nonEmpty(server.received(ANALYTICS)), {
      what: 'the analytics request',
    });
    const [signal] = JSON.parse(request.body);
    const systemVersion = (await app.invoke('tray', 'plugin:os|version')).ok;
    const modelName = (await app.invoke('tray', 'get_mac_device_model', {})).ok;
    assert.deepEqual(signal, {
      clientUser: createHash('sha256').update('Ada').digest('hex'),
      sessionID: storeOf(profile).session_id,
      appID: APP_ID,
      type: 'APP_START',
      telemetryClientVersion: signal.telemetryClientVersion,
      payload: {
        appVersion: '0.0.319',
        majorMinorSystemVersion: systemVersion,
        modelName: modelName === null ? 'null' : modelName,
        userName: 'Ada',
      },
    });
    assert.match(signal.telemetryClientVersion, /^JavaScriptSDK \d/);
  });

  test('the pages record their views and the opening of the tool window', async () => {
    await app.waitUntilReady('tray');
    await app.execute(
      'tray',
      `[...document.querySelectorAll('button')].find((b) => b.textContent === 'Open Vantorel').click()`,
    );
    const events = await waitFor(
      () => {
        const found = server.received(PAGE_EVENTS).map((r) => JSON.parse(r.body));
        const names = found.map((e) => `${e.n} ${new URL(e.u).pathname}`);
        return names.includes('open-vantorel /tray.html') && names.includes('pageview /app.html')
          ? found
          : undefined;
      },
      { what: 'the page events' },
    );
    const trayView = events.find((e) => e.n === 'pageview' && e.u.includes('/tray.html'));
    assert.deepEqual(trayView, { n: 'pageview', u: 'vtl://localhost/tray.html', d: SITE, r: null });
    for (const event of events) assert.equal(event.d, SITE);
    // A key of the installation is never part of what leaves the machine.
    for (const request of server.requests) assert.doesNotMatch(request.body, /pubkey|anon_key/i);
  });
});

describe('usage signals of a release build, offline', () => {
  let server;
  let profile;
  let app;

  before(async () => {
    server = await RecordingServer.start();
    server.statuses.set(PROBE, 503);
    profile = startProfile('signals-offline', server);
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    profile?.remove();
  });

  test('only the probe is asked; no signal is sent', async () => {
    await waitFor(() => /No network connection\. Skipping signal send\./.test(profile.readLog()), {
      what: 'the skipped signal in the log',
    });
    await sleep(1000);
    assert.ok(server.received(PROBE).length > 0);
    assert.deepEqual(server.received(COLLECTOR), []);
    assert.deepEqual(server.received(ANALYTICS), []);
  });
});

function nonEmpty(list) {
  return list.length > 0 ? list : undefined;
}
