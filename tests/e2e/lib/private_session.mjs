// An X display and a session bus of a test's own. Test files run side by side under one display
// and one bus; a test that grabs keys or owns a well-known bus name (a tray's watcher) would
// otherwise meet the programs of the other files there.

import { execFile, spawn } from 'node:child_process';
import { once } from 'node:events';
import { createInterface } from 'node:readline';
import { waitFor } from './wait.mjs';

/** The first line a child prints on `stream`, or an error when it ends first. */
function firstLine(child, stream, what) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: stream });
    lines.once('line', (line) => {
      lines.close();
      resolve(line.trim());
    });
    child.once('exit', (code) => reject(new Error(`${what} ended (${code}) before it was ready`)));
    child.once('error', reject);
  });
}

/** Ends a child with SIGTERM and waits for it; one that has ended already is left. */
export async function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const ended = once(child, 'exit');
  child.kill('SIGTERM');
  await ended;
}

/** A virtual X screen; `display` is its DISPLAY value. */
export async function startDisplay({ width = 1280, height = 800 } = {}) {
  const child = spawn(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] },
  );
  const number = await firstLine(child, child.stdio[3], 'Xvfb');
  return { display: `:${number}`, stop: () => stopChild(child) };
}

/** A private session bus; `address` is its DBUS_SESSION_BUS_ADDRESS value. */
export async function startBus() {
  const child = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await firstLine(child, child.stdout, 'dbus-daemon');
  return { address, stop: () => stopChild(child) };
}

/** A helper program whose output lines the test reads as they come. */
export function startFixture(path, args, env) {
  const child = spawn(path, args, { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = [];
  createInterface({ input: child.stdout }).on('line', (line) => lines.push(line));
  return {
    lines,
    /** The first line (from the start) that `pattern` matches, as its match. */
    waitForLine(pattern, what = String(pattern)) {
      return waitFor(
        () => {
          for (const line of lines) {
            const match = line.match(pattern);
            if (match) return match;
          }
          if (child.exitCode !== null) throw new Error(`${path} ended with ${child.exitCode}`);
          return undefined;
        },
        { what },
      );
    },
    stop: () => stopChild(child),
  };
}

/** A display and a bus of the test's own, and the environment that leads programs to them. */
export async function privateSession() {
  const display = await startDisplay();
  const bus = await startBus();
  return {
    env: { DISPLAY: display.display, DBUS_SESSION_BUS_ADDRESS: bus.address },
    async stop() {
      await bus.stop();
      await display.stop();
    },
  };
}

/**
 * What a StatusNotifier host does on a click: calls `method` (Activate, SecondaryActivate,
 * ContextMenu) of the item's interface with the pointer position. The call answers before the
 * click has any effect, but the program handles it before any later request of the test.
 */
export function statusNotifierCall(env, item, method, ...args) {
  return new Promise((resolve, reject) => {
    execFile(
      'gdbus',
      [
        'call',
        '--session',
        '--dest',
        item,
        '--object-path',
        '/StatusNotifierItem',
        '--method',
        `org.kde.StatusNotifierItem.${method}`,
        ...args.map(String),
      ],
      { env },
      (error, stdout) => (error ? reject(error) : resolve(stdout)),
    );
  });
}
