// Calling the engine's functions in the tool window's page, through the test harness that page
// loads under WebDriver.

import { spawnSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { IDENTIFIER, Profile, Running } from './program.mjs';
import { installToolLibrary } from './tool_library.mjs';
import { waitFor } from './wait.mjs';

/** A started program whose tool window is up with the engine harness, and a tool library. */
export async function startEngine(name) {
  const profile = new Profile(name);
  // A stored name makes the start open the tool window.
  profile.writeData({ name: 'Tester', settings: { enableHotkey: false } });
  installToolLibrary(profile);
  const app = await Running.start(profile);
  await app.waitUntilReady('app');
  await waitFor(() => app.execute('app', 'return Boolean(window.__vantorelEngine)'), {
    what: 'the engine harness',
  });
  return { profile, app };
}

/**
 * Calls the function at `path` below the harness (e.g. "image.convertToWebP") with `args`;
 * gives { ok } or { err } (the rejection's text: an error's message).
 */
export function call(app, path, ...args) {
  return app.executeAsync(
    'app',
    `const [path, args, done] = arguments;
     let target = window.__vantorelEngine;
     for (const part of path.split('.')) target = target[part];
     Promise.resolve()
       .then(() => target(...args))
       .then((ok) => done({ ok: ok === undefined ? null : ok }),
             (err) => done({ err: err instanceof Error ? err.message : String(err) }));`,
    [path, args],
  );
}

/**
 * The temporary folder of the profile's running launch: each launch has its own below the
 * program's private folder, locked while it runs. A launch that only handed its files over to the
 * running program leaves an unlocked one until the next start.
 */
export function tempFolder(profile) {
  const root = `${profile.tmp}/${IDENTIFIER}-${process.getuid()}`;
  const held = (name) => spawnSync('flock', ['-n', `${root}/${name}`, 'true']).status !== 0;
  const launches = readdirSync(root).filter((name) => name.startsWith('run-') && held(name));
  if (launches.length !== 1) throw new Error(`not one launch folder in ${root}: ${launches}`);
  return `${root}/${launches[0]}`;
}

/** A video or audio job's reports once it has closed. */
export async function closedJob(app, key) {
  return waitFor(
    async () => {
      const { ok } = await call(app, 'job', key);
      return ok.failure != null || ok.closes.length > 0 ? ok : undefined;
    },
    { timeout: 120_000, what: `job ${key} to close` },
  );
}

/** Like `call`, for calls that may outlast one WebDriver script: started, then polled. */
export async function callLong(app, path, ...args) {
  const key = `call-${Math.random()}`;
  await app.execute(
    'app',
    `const [key, path, args] = arguments;
     let target = window.__vantorelEngine;
     for (const part of path.split('.')) target = target[part];
     window.__calls = window.__calls ?? {};
     Promise.resolve()
       .then(() => target(...args))
       .then((ok) => { window.__calls[key] = { ok: ok === undefined ? null : ok }; },
             (err) => { window.__calls[key] = { err: err instanceof Error ? err.message : String(err) }; });
     return true;`,
    [key, path, args],
  );
  return waitFor(
    () => app.execute('app', 'return (window.__calls ?? {})[arguments[0]] ?? null', [key]),
    {
      timeout: 300_000,
      what: `${path} to answer`,
    },
  );
}
