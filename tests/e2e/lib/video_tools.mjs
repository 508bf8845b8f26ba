// The video tools' end-to-end tests: the clips they run on, made by the Debian tools, what they
// read back from outputs, and the tool window they drive, started with a folder of clips.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { clip } from './media_fixtures.mjs';
import { startMediaTools } from './media_tools.mjs';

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

/** The tool window with a Videos folder that `make` fills (see `startMediaTools`). */
export const startVideoTools = (name, make) => startMediaTools(name, 'Videos', make);
