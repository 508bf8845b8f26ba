// The real pointer on a test's own X display (see private_session.mjs): where a page lies on the
// screen, drags with the button held, and files dragged in from another program's window.

import { execFile } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { testFixture } from './program.mjs';
import { startFixture } from './private_session.mjs';
import { sleep, waitFor } from './wait.mjs';
import { findWindows } from './x_windows.mjs';

const run = promisify(execFile);
/** Where the window offering the files is put. */
const SOURCE = { x: 20, y: 20, width: 160, height: 120 };

export class Pointer {
  /** `app` runs under `env` (the session's DISPLAY); `label` is the window of the page. */
  constructor(app, env, label = 'app') {
    this.app = app;
    this.env = { ...process.env, ...env };
    this.label = label;
    this.origin = undefined;
  }

  xdotool(...args) {
    return run('xdotool', args, { env: this.env });
  }

  /**
   * Finds where the page's (0, 0) lies on the screen: the pointer is put over the window named
   * `title` and the page says where it felt it.
   */
  async locate(title) {
    const [id] = await findWindows(this.env, ['--onlyvisible', '--name', title]);
    const geometry = (await this.xdotool('getwindowgeometry', '--shell', id)).stdout;
    const value = (key) => Number(new RegExp(`^${key}=(\\d+)$`, 'm').exec(geometry)[1]);
    await this.app.execute(
      this.label,
      `addEventListener('pointermove', (event) => { window.__felt = [event.clientX, event.clientY]; });`,
    );
    const put = { x: value('X') + 300, y: value('Y') + 200 };
    await this.xdotool('mousemove', '--sync', String(put.x - 5), String(put.y - 5));
    await sleep(200);
    await this.app.execute(this.label, 'window.__felt = undefined');
    await this.xdotool('mousemove', '--sync', String(put.x), String(put.y));
    const [x, y] = await waitFor(() => this.app.execute(this.label, 'return window.__felt'), {
      what: 'the page to feel the pointer',
    });
    this.origin = { x: put.x - x, y: put.y - y };
  }

  /** The middle of the first element `selector` matches, on the screen. */
  async onScreen(selector) {
    const [x, y] = await this.app.execute(
      this.label,
      `const box = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
       return [box.left + box.width / 2, box.top + box.height / 2];`,
    );
    return { x: Math.round(this.origin.x + x), y: Math.round(this.origin.y + y) };
  }

  async moveTo(selector) {
    const { x, y } = await this.onScreen(selector);
    await this.xdotool('mousemove', '--sync', String(x), String(y));
  }

  /** Presses at `from`, moves to `to` in steps as a hand would, and lets go. */
  async drag(from, to, steps = 12) {
    await this.xdotool('mousemove', '--sync', String(from.x), String(from.y));
    await this.xdotool('mousedown', '1');
    for (let i = 1; i <= steps; i++) {
      const x = Math.round(from.x + ((to.x - from.x) * i) / steps);
      const y = Math.round(from.y + ((to.y - from.y) * i) / steps);
      await this.xdotool('mousemove', String(x), String(y));
      await sleep(40);
    }
    await this.xdotool('mouseup', '1');
  }

  /** Drags `paths` from a window of another program onto the element `selector`. */
  async dropFiles(paths, selector) {
    const uris = paths.map((path) => pathToFileURL(path).href);
    const source = startFixture(
      testFixture('drag_source'),
      [String(SOURCE.x), String(SOURCE.y), ...uris],
      this.env,
    );
    try {
      await source.waitForLine(/^ready$/, 'the drag source to show');
      const from = { x: SOURCE.x + SOURCE.width / 2, y: SOURCE.y + SOURCE.height / 2 };
      await this.drag(from, await this.onScreen(selector));
      await source.waitForLine(/^ended$/, 'the drag to end');
    } finally {
      await source.stop();
    }
  }
}
