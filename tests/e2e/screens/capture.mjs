// Screenshots of every page of the program as a user sees it, for looking at a change and for
// comparing two builds pixel by pixel. Run it through run.sh beside it (a virtual display and a
// private bus):  tests/e2e/screens/run.sh build/test/bin/Vantorel OUT_DIR [NAME_FILTER]
// Each picture is the web view of one window (tool window once per tab and per tool).

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Profile, Running } from '../lib/program.mjs';
import { sleep, waitFor } from '../lib/wait.mjs';

const [outDir, filter] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: capture.mjs OUT_DIR [NAME_FILTER]');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

const wanted = (name) => filter === undefined || name.includes(filter);

async function shoot(app, label, name) {
  if (!wanted(name)) return;
  // A hidden window (the tray panel until its icon is clicked) has nothing to capture.
  await app.invoke(label, 'plugin:window|show', { label });
  await app.switchToLabel(label);
  // Fonts and pictures load after the page reports ready; give them a moment.
  // Fonts, pictures and transitions (150-300 ms) settle before the picture is taken.
  await app.executeAsync(label, 'document.fonts.ready.then(() => arguments[0](true))');
  await sleep(800);
  const data = await app.session.request('GET', '/screenshot');
  writeFileSync(join(outDir, `${name}.png`), Buffer.from(data, 'base64'));
  console.log(`${name}.png`);
}

async function openPage(app, label, url, width, height) {
  const made = await app.invoke('tray', 'plugin:webview|create_webview_window', {
    options: { label, url, width, height, transparent: true, decorations: false },
  });
  if (!('ok' in made)) throw new Error(`${label}: ${made.err}`);
  await waitFor(async () => [...(await app.windows()).values()].includes(label), {
    what: `window ${label}`,
  });
  await app.waitUntilReady(label);
  // A new window paints its first frame a moment after its page reports ready.
  await sleep(1500);
}

/** Clicks the element `selector` of window `label` and lets the page settle. */
async function click(app, label, selector) {
  await app.execute(label, `document.querySelector(${JSON.stringify(selector)})?.click()`);
  await sleep(500);
}

const profile = new Profile('screens');
profile.writeData({ name: 'Screens', settings: { enableHotkey: false } });
const app = await Running.start(profile);
try {
  await shoot(app, 'tray', 'tray');
  await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
    what: 'the tool window',
  });
  await app.waitUntilReady('app');
  await waitFor(() => app.execute('app', 'return !document.querySelector("[data-loading]")'), {
    what: 'the loading cover to go',
  });
  const tabs = await app.execute(
    'app',
    'return [...document.querySelectorAll("[data-tab-cell]")].map((cell) => cell.dataset.tabCell)',
  );
  for (const tab of tabs) {
    await click(app, 'app', `[data-tab-cell="${tab}"]`);
    const tools = await app.execute(
      'app',
      'return [...document.querySelectorAll("nav [data-value]")].map((item) => item.dataset.value)',
    );
    if (tools.length === 0) {
      await shoot(app, 'app', `app-${tab}`);
      continue;
    }
    for (const tool of tools) {
      await click(app, 'app', `nav [data-value="${tool}"]`);
      await shoot(app, 'app', `app-${tab}-${tool}`);
    }
  }
  for (const [label, url, width, height] of [
    ['settings', 'settings.html?tab=General', 640, 480],
    ['onboarding', 'onboarding.html', 616, 596],
    ['report', 'report.html', 640, 480],
  ]) {
    if (!wanted(label)) continue;
    await openPage(app, label, url, width, height);
    await shoot(app, label, label);
  }
} finally {
  await app.stop();
  profile.remove();
}
