// The two configured windows exist from the start, hidden, each with its own page and label; the
// tray page's start then closes the splash and, without a stored name, shows onboarding. A
// window opened for the session is shown, which tells the visibility check is not blind.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { lines, PAGE_ORIGIN, Profile, Running } from './lib/program.mjs';

describe('configured windows', () => {
  const profile = new Profile('windows');
  let app;

  before(async () => {
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('tray stays hidden, the splash is loaded and closed, onboarding and the driver window show', async () => {
    await app.waitUntilReady('onboarding');
    const labels = [...(await app.windows()).values()].sort();
    const driverWindow = await app.driverWindow();
    assert.deepEqual(labels, [driverWindow, 'onboarding', 'tray'].sort());
    assert.match(
      profile.readLog(),
      /window `splash` finished loading vtl:\/\/localhost\/splash\.html/,
    );

    const describeWindow = `return {
      url: location.href,
      label: window.__FW__.label,
      hidden: document.hidden,
      visibility: document.visibilityState,
      ready: document.body?.dataset.ready ?? null,
    }`;
    const cases = [
      { label: 'tray', url: `${PAGE_ORIGIN}/tray.html`, hidden: true, ready: '1' },
      { label: 'onboarding', url: `${PAGE_ORIGIN}/onboarding.html`, hidden: false, ready: '1' },
      { label: driverWindow, url: 'about:blank', hidden: false, ready: null },
    ];
    for (const { label, url, hidden, ready } of cases) {
      const seen = await app.execute(label, describeWindow);
      assert.deepEqual(
        seen,
        { url, label, hidden, visibility: hidden ? 'hidden' : 'visible', ready },
        `window ${label}`,
      );
    }
  });

  test('start-up raises no GLib critical warnings', () => {
    // A critical is a misuse of an API that the library caught; it never belongs in a run.
    const criticals = lines(profile.readOutput()).filter((line) => /-?CRITICAL \*\*/.test(line));
    assert.deepEqual(criticals, []);
  });

  test('the bridge object cannot be replaced or changed by a page', async () => {
    const outcome = await app.execute(
      'tray',
      `const before = window.__FW__;
       try { window.__FW__ = { label: 'forged' }; } catch {}
       try { window.__FW__.label = 'forged'; } catch {}
       try { delete window.__FW__; } catch {}
       return { same: window.__FW__ === before, label: window.__FW__.label, frozen: Object.isFrozen(window.__FW__) };`,
    );
    assert.deepEqual(outcome, { same: true, label: 'tray', frozen: true });
  });
});
