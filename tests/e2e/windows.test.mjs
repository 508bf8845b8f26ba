// The two configured windows exist from the start, hidden, each with its own page and label;
// a window opened for the session is shown, which tells the visibility check is not blind.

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

  test('tray and splash exist hidden with their own pages; the driver window is shown', async () => {
    const windows = await app.windows();
    const labels = [...windows.values()].sort();
    const driverWindow = await app.driverWindow();
    assert.deepEqual(labels, [driverWindow, 'splash', 'tray'].sort());

    const describeWindow = `return {
      url: location.href,
      label: window.__FW__.label,
      hidden: document.hidden,
      visibility: document.visibilityState,
      ready: document.body?.dataset.ready ?? null,
    }`;
    const cases = [
      { label: 'tray', url: `${PAGE_ORIGIN}/tray.html`, hidden: true, ready: '1' },
      { label: 'splash', url: `${PAGE_ORIGIN}/splash.html`, hidden: true, ready: '1' },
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
