// The program on a desktop of its own with Debian's window manager (xfwm4) and real panels: the
// tool window gets no second title bar and carries its own buttons, every window shows the
// program's icon, a minimized tool window comes back on a second launch, and the tray icon is
// drawn in the panel's symbol colour and opens the tray panel beside itself on a panel at the
// bottom edge, both as a StatusNotifier item (xfce4-panel) and as an XEmbed icon (trayer).

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { startDesktop } from './lib/desktop.mjs';
import { launchAgain } from './lib/launch.mjs';
import { Profile, Running } from './lib/program.mjs';
import {
  contrast,
  grabScreen,
  rootProperty,
  windowGeometry,
  windowProperty,
  windowsTitled,
} from './lib/screen.mjs';
import { waitFor } from './lib/wait.mjs';

const run = promisify(execFile);
const SCREEN = { width: 1280, height: 800 };

async function labels(app) {
  return [...(await app.windows()).values()];
}

async function visible(app, label) {
  const answer = await app.invoke('tray', 'plugin:window|is_visible', { label });
  assert.ok('ok' in answer, JSON.stringify(answer));
  return answer.ok;
}

/** The one visible X window titled "Vantorel" (the tool window or the tray panel). */
async function shownWindow(env) {
  return waitFor(
    async () => {
      const ids = await windowsTitled(env, 'Vantorel');
      return ids.length === 1 ? ids[0] : undefined;
    },
    { what: 'one visible window titled Vantorel' },
  );
}

async function netState(env, id) {
  return (await windowProperty(env, id, '_NET_WM_STATE')) ?? '';
}

describe('the tool window under a window manager', () => {
  const profile = new Profile('desktop-windows');
  let desktop;
  let app;
  let env;

  before(async () => {
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false } });
    desktop = await startDesktop();
    env = { ...desktop.env, FW_SINGLE_INSTANCE: '1' };
    app = await Running.start(profile, { env });
    await waitFor(async () => (await labels(app)).includes('app'), { what: 'the tool window' });
    await app.waitUntilReady('app');
    await waitFor(async () => !(await labels(app)).includes('splash'), { what: 'splash to go' });
  });
  after(async () => {
    await app?.stop();
    await desktop?.stop();
    profile.remove();
  });

  test('has no title bar of the window manager; its header carries the buttons', async () => {
    const id = await shownWindow(desktop.fullEnv);
    // The window manager draws no frame around it: the page's header is the title bar.
    assert.equal(await windowProperty(desktop.fullEnv, id, '_NET_FRAME_EXTENTS'), '0, 0, 0, 0');
    // No desktop settings daemon runs here: GTK's own layout puts every button on the right.
    const header = await app.execute(
      'app',
      `const group = (side) => [...document.querySelectorAll(
         '.custom-window-header .custom-window-controls-' + side + ' button')]
         .map((b) => b.getAttribute('aria-label'));
       return { start: group('start'), end: group('end') };`,
    );
    assert.deepEqual(header, { start: [], end: ['Minimize', 'Maximize', 'Close'] });
  });

  test('every window shows the program icon', async () => {
    const id = await shownWindow(desktop.fullEnv);
    const icon = await windowProperty(desktop.fullEnv, id, '_NET_WM_ICON');
    assert.match(icon ?? '', /Icon \(32 x 32\)/);
    assert.match(icon ?? '', /Icon \(128 x 128\)/);
  });

  test('a minimized tool window comes back on a second launch', async () => {
    const id = await shownWindow(desktop.fullEnv);
    // A reopen counts only while no window is on screen: the driver's own window is one.
    const driver = await app.driverWindow();
    assert.deepEqual(await app.invoke('tray', 'plugin:window|hide', { label: driver }), {
      ok: null,
    });
    await app.execute(
      'app',
      `document.querySelector('.custom-window-header button[aria-label="Minimize"]').click()`,
    );
    await waitFor(
      async () => (await netState(desktop.fullEnv, id)).includes('_NET_WM_STATE_HIDDEN'),
      {
        what: 'the window manager to minimize the tool window',
      },
    );

    const launch = await launchAgain(profile, [], { env });
    assert.equal(launch.code, 0, launch.output);
    await waitFor(
      async () => !(await netState(desktop.fullEnv, id)).includes('_NET_WM_STATE_HIDDEN'),
      { what: 'the tool window to come back' },
    );
    assert.equal(await visible(app, 'app'), true);
    // The same window, not a new one.
    assert.equal(await shownWindow(desktop.fullEnv), id);
  });
});

/**
 * The rightmost thing drawn in the panel strip (the only item of its notification area): the
 * box of pixels that differ from the panel's own colour, edges of the strip left out.
 */
function findIcon(screen, top, bottom) {
  const rows = { top: top + 3, bottom: bottom - 3 };
  const background = screen.pixel(2, Math.floor((top + bottom) / 2));
  const differs = (p) => p.some((c, i) => Math.abs(c - background[i]) > 40);
  const marked = (x) => {
    const ys = [];
    for (let y = rows.top; y < rows.bottom; y++) if (differs(screen.pixel(x, y))) ys.push(y);
    return ys;
  };
  let box = null;
  let strongest = background;
  let gap = 0;
  for (let x = screen.width - 1; x >= 0 && gap <= 4; x--) {
    const ys = marked(x);
    if (ys.length === 0) {
      if (box) gap += 1;
      continue;
    }
    gap = 0;
    box = box ?? { left: x, top: ys[0], right: x, bottom: ys[0] };
    box.left = x;
    box.top = Math.min(box.top, ys[0]);
    box.bottom = Math.max(box.bottom, ys.at(-1));
    for (const y of ys) {
      const p = screen.pixel(x, y);
      if (contrast(p, background) > contrast(strongest, background)) strongest = p;
    }
  }
  return box && { ...box, background, strongest };
}

function trayDescribe(what, { panel, theme }) {
  describe(what, () => {
    const profile = new Profile(`desktop-tray-${panel}`);
    let desktop;
    let app;
    let strip;

    before(async () => {
      profile.writeData({ name: 'Ada', settings: { enableHotkey: false } });
      desktop = await startDesktop({ panel, theme });
      app = await Running.start(profile, { env: desktop.env });
      const area = (await rootProperty(desktop.fullEnv, '_NET_WORKAREA')).split(',').map(Number);
      strip = { top: area[1] + area[3], bottom: SCREEN.height };
    });
    after(async () => {
      await app?.stop();
      await desktop?.stop();
      profile.remove();
    });

    test('the icon stands out from the panel', async () => {
      const icon = await waitFor(
        async () => {
          const found = findIcon(await grabScreen(desktop.fullEnv), strip.top, strip.bottom);
          // The icon's shape, not a stray pixel.
          return found && found.right - found.left >= 8 ? found : undefined;
        },
        { what: 'the tray icon in the panel' },
      );
      const ratio = contrast(icon.strongest, icon.background);
      assert.ok(
        ratio >= 3,
        `contrast ${ratio.toFixed(2)}:1 of ${icon.strongest} on ${icon.background}`,
      );
    });

    test('a click opens the tray panel beside the icon, above the panel', async () => {
      const icon = findIcon(await grabScreen(desktop.fullEnv), strip.top, strip.bottom);
      const x = Math.round((icon.left + icon.right) / 2);
      const y = Math.round((icon.top + icon.bottom) / 2);
      await run('xdotool', ['mousemove', String(x), String(y), 'click', '1'], {
        env: desktop.fullEnv,
      });
      await waitFor(() => visible(app, 'tray'), {
        what: `the click at ${x},${y} to show the tray panel (icon ${JSON.stringify(icon)})`,
      });
      // The tool window that the start opened is titled alike; the panel is the narrow one.
      const placed = await waitFor(
        async () => {
          for (const id of await windowsTitled(desktop.fullEnv, 'Vantorel')) {
            const seen = await windowGeometry(desktop.fullEnv, id);
            if (seen.width === 250) return seen;
          }
          return undefined;
        },
        { what: 'the tray panel at its width' },
      );
      // It ends on the panel's upper edge and lies over the icon's column, inside the screen.
      assert.equal(placed.y + placed.height, strip.top, JSON.stringify(placed));
      assert.ok(placed.x <= x && x < placed.x + placed.width, JSON.stringify({ placed, x }));
      assert.ok(placed.x + placed.width <= SCREEN.width, JSON.stringify(placed));
    });
  });
}

trayDescribe('the tray icon on a light xfce4-panel at the bottom', { panel: 'xfce' });
trayDescribe('the tray icon on a dark xfce4-panel at the bottom', {
  panel: 'xfce',
  theme: 'Adwaita:dark',
});
trayDescribe('the tray icon in an XEmbed tray at the bottom', { panel: 'trayer' });
