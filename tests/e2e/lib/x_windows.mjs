// Finding a program's X windows by name. `xdotool search --sync` gives up with BadWindow when a
// window it listed is gone before it reads the window's name (GTK makes and drops short-lived
// helper windows while a dialog opens), so the search is polled instead, a failed pass counting as
// "not yet".

import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { waitFor } from './wait.mjs';

const run = promisify(execFile);

/**
 * Ids of the windows `xdotool search` finds with `criteria` (for example
 * ['--onlyvisible', '--name', '^Vantorel$']), once there is at least one.
 */
export const findWindows = (env, criteria, { timeout = 30_000 } = {}) =>
  waitFor(
    async () => {
      const { stdout } = await run('xdotool', ['search', ...criteria], {
        env: { ...process.env, ...env },
      });
      const ids = stdout.trim().split('\n').filter(Boolean);
      return ids.length > 0 ? ids : undefined;
    },
    { timeout, what: `an X window matching ${criteria.join(' ')}` },
  );
