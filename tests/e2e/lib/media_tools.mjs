// The media tools' end-to-end tests (video and audio): the tool window they drive, started on
// a private bus with a folder of media files, and the ways to drive it and read its runs.

import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { tempFolder } from './engine_page.mjs';
import { handOverFolder, menuLink, writeList } from './hand_over.mjs';
import { launchAgain, startWithArguments } from './launch.mjs';
import { Pointer } from './pointer.mjs';
import { privateSession } from './private_session.mjs';
import { runsOf } from './processes.mjs';
import { programPid } from './program_process.mjs';
import { Profile } from './program.mjs';
import { click, exists, rows } from './tool_panel.mjs';
import { waitFor } from './wait.mjs';

/**
 * Starts the program with its tool window on a private bus, for a profile `name` whose home
 * folder `folderName` (Videos, Music) `make` fills (it gets a function giving a file's path
 * there); answers the window and what drives it.
 */
export async function startMediaTools(name, folderName, make) {
  const profile = new Profile(name);
  profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: true } });
  const lists = handOverFolder(profile);
  const folder = join(profile.home, folderName);
  mkdirSync(folder, { recursive: true });
  const file = (name) => join(folder, name);
  make(file);
  const session = await privateSession();
  const env = { ...session.env, FW_SINGLE_INSTANCE: '1' };
  const app = await startWithArguments(profile, [], { env });
  await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
    what: 'the tool window',
  });
  await app.waitUntilReady('app');
  const pointer = new Pointer(app, session.env);
  await pointer.locate('^Vantorel$');
  let requests = 0;

  /** The ffmpeg runs of the program (on `path`, when given). */
  const ffmpegsOfOurs = (path) => runsOf(programPid(app), 'ffmpeg', path);
  // Thumbnails of listed rows stay until their rows go; nothing else may be left.
  const tempLeft = () => readdirSync(tempFolder(profile)).filter((name) => !name.endsWith('.jpg'));

  async function request(action, files) {
    requests += 1;
    const list = writeList(lists, `request-${requests}`, files);
    const launch = await launchAgain(profile, [menuLink(action, list)], { env });
    assert.equal(launch.code, 0, launch.output);
  }

  async function drop(paths) {
    if (await exists(app, '[data-reset]')) await click(app, '[data-reset]');
    await waitFor(() => exists(app, '[data-dropzone]'), { what: 'the empty tool' });
    await pointer.dropFiles(paths, '[data-dropzone]');
    await waitFor(async () => (await rows(app)).length === paths.length, {
      what: 'the dropped files listed',
    });
  }

  const listed = (paths) =>
    waitFor(
      async () => {
        const shown = (await rows(app)).map((row) => row.path);
        return paths.every((path) => shown.includes(path)) && shown.length === paths.length;
      },
      { what: `${paths.length} listed files` },
    );

  /** The job of `path` (of any row, without one) is going and has written something. */
  const running = (path) =>
    waitFor(
      async () =>
        (await rows(app)).some(
          ({ path: shown, progress }) =>
            (path === undefined || shown === path) && progress != null && progress !== '0%',
        ),
      { timeout: 120_000, what: `the job of ${path ?? 'a row'} to report progress` },
    );

  /** Records every percentage the start button and the rows show from now on. */
  const recordProgress = () =>
    app.execute(
      'app',
      `window.__shown = [];
       const read = () => {
         const button = document.querySelector('[data-process]')?.textContent ?? '';
         const match = button.match(/(\\d+)%$/);
         if (match) window.__shown.push(['run', Number(match[1])]);
         for (const row of document.querySelectorAll('[data-file]')) {
           const shown = row.querySelector('[data-row-progress]')?.textContent;
           if (shown) window.__shown.push([row.dataset.file, parseInt(shown, 10)]);
         }
       };
       window.__observer?.disconnect();
       window.__observer = new MutationObserver(read);
       window.__observer.observe(document.body, { subtree: true, childList: true, characterData: true });`,
    );
  /** Per row and for the run: the percentages shown, in order, with repeats dropped. */
  const progressShown = async () => {
    const seen = await app.execute(
      'app',
      'window.__observer?.disconnect(); return window.__shown;',
    );
    const series = new Map();
    for (const [key, value] of seen) {
      const values = series.get(key) ?? [];
      if (values.at(-1) !== value) values.push(value);
      series.set(key, values);
    }
    return series;
  };
  const assertClimbsTo100AtMost = (series) => {
    for (const [key, values] of series) {
      assert.ok(
        values.every((value, i) => value <= 100 && (i === 0 || value >= values[i - 1])),
        `${key} showed ${values.join(', ')}`,
      );
      assert.ok(values.filter((value) => value === 100).length <= 1, `${key} hit 100 twice`);
    }
  };

  return {
    profile,
    app,
    folder,
    file,
    pointer,
    request,
    drop,
    listed,
    running,
    ffmpegsOfOurs,
    tempLeft,
    recordProgress,
    progressShown,
    assertClimbsTo100AtMost,
    async stop() {
      await app.stop();
      await session.stop();
      profile.remove();
    },
  };
}
