// The video tools' end-to-end tests: the clips they run on, made by the Debian tools, and the
// tool window they drive, started on a private bus with a folder of clips.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { tempFolder } from './engine_page.mjs';
import { clip } from './media_fixtures.mjs';
import { handOverFolder, menuLink, writeList } from './hand_over.mjs';
import { launchAgain, startWithArguments } from './launch.mjs';
import { Pointer } from './pointer.mjs';
import { privateSession } from './private_session.mjs';
import { runsOf } from './processes.mjs';
import { programPid } from './program_process.mjs';
import { Profile } from './program.mjs';
import { click, exists, rows } from './tool_panel.mjs';
import { waitFor } from './wait.mjs';

/** A clip of the test picture alone, without a sound track. */
export const silentClip = (path, seconds) => clip(path, seconds, { sound: false });

/** 321x241: no 4:2:0 encoder takes an odd size, so this one keeps every chroma sample. */
export const oddClip = (path, seconds) =>
  clip(path, seconds, { size: '321x241', video: ['-c:v', 'libx264', '-pix_fmt', 'yuv444p'] });

export const webmClip = (path, seconds) =>
  clip(path, seconds, {
    size: '160x120',
    rate: 15,
    video: ['-c:v', 'libvpx-vp9', '-deadline', 'realtime'],
    audio: ['-c:a', 'libopus'],
  });

/** A clip with a key frame every second, where a cut that copies the streams can start. */
export const sceneClip = (path, seconds) =>
  clip(path, seconds, { video: ['-c:v', 'libx264', '-g', '25', '-pix_fmt', 'yuv420p'] });

/** Seconds of the stream `stream` of `path`, as ffprobe reads them. */
export const streamSeconds = (path, stream) =>
  Number(
    execFileSync(
      '/usr/bin/ffprobe',
      [
        '-v',
        'error',
        '-select_streams',
        stream,
        '-show_entries',
        'stream=duration',
        '-of',
        'csv=p=0',
        path,
      ],
      { encoding: 'utf8' },
    ).trim(),
  );

export function probeHeight(path) {
  return Number(
    execFileSync(
      '/usr/bin/ffprobe',
      [
        '-v',
        'error',
        '-select_streams',
        'v:0',
        '-show_entries',
        'stream=height',
        '-of',
        'csv=p=0',
        path,
      ],
      { encoding: 'utf8' },
    ).trim(),
  );
}

/** Flips the switch of the preference row labelled `label`. */
export const flip = (app, label) =>
  app.execute(
    'app',
    `const item = [...document.querySelectorAll('.preference-list li')]
       .find((li) => li.firstElementChild?.textContent === arguments[0]);
     const input = item?.querySelector('input[role="switch"]');
     if (!input) throw new Error('no switch ' + arguments[0]);
     input.click();`,
    [label],
  );

export const near = (actual, expected, slack, what) =>
  assert.ok(Math.abs(actual - expected) <= slack, `${what}: ${actual} s, not about ${expected} s`);

/**
 * Starts the program with its tool window on a private bus, for a profile `name` whose Videos
 * folder `make` fills (it gets the folder's path); answers the window and what drives it.
 */
export async function startVideoTools(name, make) {
  const profile = new Profile(name);
  profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: true } });
  const lists = handOverFolder(profile);
  const folder = join(profile.home, 'Videos');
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
