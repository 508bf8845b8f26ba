// Convert Video, Optimize Video, Change Speed and Trim Video with the real ffmpeg of the tool
// library, on clips made here: a clip with sound, a silent one, one of odd size, a WEBM and a
// MOV, clips long enough to be stopped, and a file that only claims to be a video. Requests
// from the file manager start by themselves where the tool allows it; files dropped on the
// window wait for the button. Outputs are read back with ffprobe.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { tempFolder } from './lib/engine_page.mjs';
import { handOverFolder, menuLink, writeList } from './lib/hand_over.mjs';
import { launchAgain, startWithArguments } from './lib/launch.mjs';
import { clip, probe, streams } from './lib/media_fixtures.mjs';
import { Pointer } from './lib/pointer.mjs';
import { privateSession } from './lib/private_session.mjs';
import { treeWhere } from './lib/processes.mjs';
import { programPid } from './lib/program_process.mjs';
import { Profile } from './lib/program.mjs';
import { saveScreen } from './lib/screens.mjs';
import {
  choose,
  click,
  exists,
  rows,
  showTool,
  textOf,
  typeInto,
  waitForEnd,
} from './lib/tool_panel.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

const shot = (app, name) => saveScreen(app, 'app', name);

const ffmpeg = (args) => execFileSync('/usr/bin/ffmpeg', ['-v', 'error', '-y', ...args]);

/** A clip of the test picture alone, without a sound track. */
const silentClip = (path, seconds) =>
  ffmpeg([
    '-f',
    'lavfi',
    '-i',
    `testsrc=size=320x240:rate=25:duration=${seconds}`,
    '-c:v',
    'libx264',
    '-pix_fmt',
    'yuv420p',
    path,
  ]);

/** 321x241: no 4:2:0 encoder takes an odd size, so this one keeps every chroma sample. */
const oddClip = (path, seconds) =>
  ffmpeg([
    '-f',
    'lavfi',
    '-i',
    `testsrc=size=321x241:rate=25:duration=${seconds}`,
    '-f',
    'lavfi',
    '-i',
    `sine=frequency=440:duration=${seconds}`,
    '-c:v',
    'libx264',
    '-pix_fmt',
    'yuv444p',
    '-c:a',
    'aac',
    '-shortest',
    path,
  ]);

const webmClip = (path, seconds) =>
  ffmpeg([
    '-f',
    'lavfi',
    '-i',
    `testsrc=size=160x120:rate=15:duration=${seconds}`,
    '-f',
    'lavfi',
    '-i',
    `sine=frequency=440:duration=${seconds}`,
    '-c:v',
    'libvpx-vp9',
    '-deadline',
    'realtime',
    '-c:a',
    'libopus',
    '-shortest',
    path,
  ]);

/** Seconds of the stream `stream` of `path`, as ffprobe reads them. */
const streamSeconds = (path, stream) =>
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

function probeHeight(path) {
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
const flip = (app, label) =>
  app.execute(
    'app',
    `const item = [...document.querySelectorAll('.preference-list li')]
       .find((li) => li.firstElementChild?.textContent === arguments[0]);
     const input = item?.querySelector('input[role="switch"]');
     if (!input) throw new Error('no switch ' + arguments[0]);
     input.click();`,
    [label],
  );

const near = (actual, expected, slack, what) =>
  assert.ok(Math.abs(actual - expected) <= slack, `${what}: ${actual} s, not about ${expected} s`);

describe('video tools', () => {
  const profile = new Profile('video-tools');
  let session;
  let app;
  let env;
  let lists;
  let folder;
  let pointer;
  let long;
  let requests = 0;

  const file = (name) => join(folder, name);
  const ffmpegsOfOurs = () =>
    treeWhere(programPid(app), 'cmdline', (line) => line.split('\0')[0].endsWith('ffmpeg'));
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

  /** The job of `path` is going and has written something. */
  const running = (path) =>
    waitFor(
      async () => {
        const row = (await rows(app)).find((one) => one.path === path);
        return row?.progress != null && row.progress !== '0%';
      },
      { timeout: 120_000, what: `the job of ${path} to report progress` },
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

  before(async () => {
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false, enableAutoStart: true } });
    lists = handOverFolder(profile);
    folder = join(profile.home, 'Videos');
    mkdirSync(folder, { recursive: true });
    clip(file('clip.mp4'), 4);
    clip(file('clip.mov'), 4);
    clip(file('scene.mp4'), 6);
    silentClip(file('silent.mkv'), 4);
    oddClip(file('odd.mkv'), 3);
    webmClip(file('small.webm'), 3);
    writeFileSync(file('broken.mp4'), 'not a video at all');
    // A minute at 15 frames a second: quick to make, slow enough to stop once scaled up.
    clip(file('long 1.mp4'), 60, { rate: 15 });
    for (const n of [2, 3]) copyFileSync(file('long 1.mp4'), file(`long ${n}.mp4`));
    long = [1, 2, 3].map((n) => file(`long ${n}.mp4`));
    session = await privateSession();
    env = { ...session.env, FW_SINGLE_INSTANCE: '1' };
    app = await startWithArguments(profile, [], { env });
    await waitFor(async () => [...(await app.windows()).values()].includes('app'), {
      what: 'the tool window',
    });
    await app.waitUntilReady('app');
    pointer = new Pointer(app, session.env);
    await pointer.locate('^Vantorel$');
  });
  after(async () => {
    await app?.stop();
    await session?.stop();
    profile.remove();
  });

  test('Convert Video from the file manager starts by itself; a stored record wins over the target the intake chose', async () => {
    const inputs = [file('clip.mp4'), file('clip.mov'), file('odd.mkv')];
    // MP4, MOV and MKV are listed, so the first target left is AVI (MPEG-4 pictures).
    await request('video-convert', inputs);
    await waitForEnd(app);
    const made = readdirSync(folder).filter((name) => name.endsWith('.avi'));
    assert.equal(made.length, 3, made.join(', '));
    for (const name of made) {
      const path = file(name);
      assert.equal(probe(path).codec, 'mpeg4', name);
      near(probe(path).duration, name.startsWith('odd') ? 3 : 4, 0.3, name);
    }
    assert.match(await textOf(app, '[data-completion]'), /^3 videos converted\./);
    await shot(app, 'video-convert-finished');

    // Stored options: H.264 at 720 rows; the odd width becomes an even one.
    await app.execute('app', `localStorage.setItem('video-convert-config', arguments[0])`, [
      JSON.stringify({ format: 'mp4', resolution: '720p', codec: 'h264' }),
    ]);
    await request('video-convert', [file('odd.mkv'), file('clip.mov')]);
    const scaled = [file('odd-converted.mp4'), file('clip-converted.mp4')];
    await waitForFiles(scaled, 'the scaled MP4 files');
    await waitForEnd(app);
    for (const output of scaled) {
      const { codec, width } = probe(output);
      assert.equal(codec, 'h264', output);
      assert.equal(probeHeight(output), 720, output);
      assert.equal(width % 2, 0, `${output} is ${width} wide`);
    }
    assert.deepEqual(streams(scaled[0]).sort(), ['audio aac', 'video h264']);
    for (const input of inputs) assert.ok(existsSync(input), `${input} is kept`);
  });

  test('Optimize Video from the file manager encodes by the container: HEVC, ProRes, VP9', async () => {
    await request('video-optimize', [file('clip.mp4'), file('clip.mov'), file('small.webm')]);
    const outputs = ['clip-optimized.mp4', 'clip-optimized.mov', 'small-optimized.webm'].map(file);
    await waitForFiles(outputs, 'the optimized files');
    await waitForEnd(app);
    assert.deepEqual(streams(outputs[0]).sort(), ['audio aac', 'video hevc']);
    assert.deepEqual(streams(outputs[1]).sort(), ['audio pcm_s16le', 'video prores']);
    assert.deepEqual(streams(outputs[2]).sort(), ['audio opus', 'video vp9']);
    near(probe(outputs[0]).duration, 4, 0.3, outputs[0]);
    assert.match(await textOf(app, '[data-completion]'), /^3 videos optimized\./);
    await shot(app, 'video-optimize-finished');
  });

  test('Change Speed from the file manager lists the files and waits; 2, 0.5 and 0.25 re-time picture and sound', async () => {
    for (const [label, factor] of [
      ['2', 2],
      ['0.5', 0.5],
      ['0.25', 0.25],
    ]) {
      const inputs = [file('clip.mp4'), file('silent.mkv')];
      await request('video-speed', inputs);
      await listed(inputs);
      await sleep(1000);
      assert.equal(await textOf(app, '[data-process]'), 'Change speed', 'a request started a run');
      if (label === '2') await shot(app, 'video-speed-listed');
      await choose(app, 'Playback speed', label);
      await recordProgress();
      await click(app, '[data-process]');
      await waitForEnd(app);
      assertClimbsTo100AtMost(await progressShown());
      assert.equal(await textOf(app, '[data-completion]'), '2 videos speed changed.');
      const withSound = file('clip-speed-changed.mp4');
      const silent = file('silent-speed-changed.mkv');
      near(streamSeconds(withSound, 'v:0'), 4 / factor, 0.3, `picture at ${label}`);
      near(streamSeconds(withSound, 'a:0'), 4 / factor, 0.3, `sound at ${label}`);
      assert.deepEqual(streams(silent), ['video h264']);
      near(probe(silent).duration, 4 / factor, 0.3, `silent at ${label}`);
      if (label === '2') await shot(app, 'video-speed-finished');
      rmSync(withSound);
      rmSync(silent);
    }
  });

  test('Trim Video from the file manager loads the first file only; a refused range, re-encode and mute, copy', async () => {
    await request('video-trim', [file('scene.mp4'), file('clip.mp4'), file('clip.mov')]);
    await waitFor(() => exists(app, '[data-time="end"]'), { what: 'the trim fields' });
    await sleep(1000);
    assert.equal(await textOf(app, '[data-process]'), 'Trim', 'a request started a trim');
    const end = await app.execute(
      'app',
      `return [...document.querySelectorAll('[data-time="end"] input')].map((i) => i.value).join(':')`,
    );
    assert.equal(end, '00:00:06');
    await shot(app, 'video-trim-listed');

    const setTime = async (which, seconds) => {
      await typeInto(app, `[data-time="${which}"] [data-part="seconds"]`, seconds);
    };
    // A range of no length is refused: the canceled box, and nothing written.
    await setTime('start', '03');
    await setTime('end', '03');
    assert.equal(await textOf(app, '[data-trimmed]'), '00:00:00');
    await click(app, '[data-process]');
    await waitFor(() => exists(app, '[data-canceled-box]'), { what: 'the canceled box' });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Trim canceledTry again');
    assert.ok(!existsSync(file('scene-trimmed.mp4')));
    await shot(app, 'video-trim-failed');

    // Seconds 1 to 4, re-encoded without sound: exact and silent.
    await setTime('start', '01');
    await setTime('end', '04');
    assert.equal(await textOf(app, '[data-trimmed]'), '00:00:03');
    await flip(app, 'Re-Encode');
    await flip(app, 'Mute');
    // An edit of the range after the end keeps the range as typed.
    assert.ok(!(await exists(app, '[data-canceled-box]')));
    await recordProgress();
    await click(app, '[data-process]');
    await waitFor(() => exists(app, '[data-show-in-finder]'), {
      timeout: 120_000,
      what: 'the trimmed file',
    });
    assertClimbsTo100AtMost(await progressShown());
    const trimmed = file('scene-trimmed.mp4');
    assert.deepEqual(streams(trimmed), ['video h264']);
    near(probe(trimmed).duration, 3, 0.2, 'the re-encoded cut');
    await shot(app, 'video-trim-finished');

    // Copying the streams keeps the sound.
    await click(app, '[data-reset]');
    await request('video-trim', [file('scene.mp4')]);
    await waitFor(() => exists(app, '[data-time="end"]'), { what: 'the trim fields' });
    await setTime('start', '02');
    await click(app, '[data-process]');
    await waitFor(() => exists(app, '[data-show-in-finder]'), {
      timeout: 120_000,
      what: 'the copied cut',
    });
    const [second] = readdirSync(folder).filter(
      (name) => name.startsWith('scene-trimmed') && name !== 'scene-trimmed.mp4',
    );
    const copied = file(second);
    assert.deepEqual(streams(copied).sort(), ['audio aac', 'video h264']);
    near(probe(copied).duration, 4, 0.6, 'the copied cut');
  });

  test('Convert Video in the window: dropped files wait, stopping one of three converts two', async () => {
    await showTool(app, 'video', 'video-convert');
    if (await exists(app, '[data-reset]')) await click(app, '[data-reset]');
    await shot(app, 'video-convert-empty');
    await drop(long);
    await sleep(1000);
    assert.ok(!(await exists(app, '[data-stop]')), 'a drop started a run');
    assert.equal(await textOf(app, '[data-process]'), 'Convert');
    await choose(app, 'Convert videos to:', 'MKV');
    await choose(app, 'Resolution', 'Full HD (1080p)');
    await shot(app, 'video-convert-listed');

    await click(app, '[data-process]');
    // The jobs take turns for the cores: the second one is stopped once it runs.
    await running(long[1]);
    assert.match(await textOf(app, '[data-process]'), /^Conversion in progress\.\.\. \d+%$/);
    await shot(app, 'video-convert-running');
    await click(app, '[data-stop]', long[1]);
    await waitFor(() => ffmpegsOfOurs().length < 3, { what: 'the stopped ffmpeg gone' });
    const stopped = long[1].replace('.mp4', '-converted.mkv');
    await waitForEnd(app);
    assert.match(await textOf(app, '[data-completion]'), /^2 videos converted\./);
    for (const input of [long[0], long[2]]) {
      const output = input.replace('.mp4', '-converted.mkv');
      assert.equal(probe(output).codec, 'h264', output);
      assert.equal(probeHeight(output), 1080, output);
      near(probe(output).duration, 60, 0.5, output);
    }
    assert.ok(!existsSync(stopped), 'the stopped output');
    assert.deepEqual(
      (await rows(app)).map((row) => row.canceled),
      [false, true, false],
    );
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    assert.deepEqual(tempLeft(), []);
  });

  test('Optimize Video in the window: Cancel stops every job, waiting ones too; "Try again" runs them again', async () => {
    const outputs = long.map((input) => input.replace('.mp4', '-optimized.mp4'));
    await showTool(app, 'video', 'video-optimize');
    await drop(long);
    await shot(app, 'video-optimize-listed');
    await click(app, '[data-process]');
    await running(long[0]);
    assert.match(await textOf(app, '[data-process]'), /^Optimization in progress\.\.\. \d+%$/);
    await shot(app, 'video-optimize-running');
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), {
      timeout: 60_000,
      what: 'the canceled box',
    });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Optimization canceledTry again');
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    assert.deepEqual(
      outputs.filter((output) => existsSync(output)),
      [],
    );
    assert.deepEqual(tempLeft(), []);
    await shot(app, 'video-optimize-canceled');

    await click(app, '[data-try-again]');
    await waitForEnd(app);
    for (const output of outputs)
      assert.deepEqual(streams(output).sort(), ['audio aac', 'video hevc']);
    assert.match(await textOf(app, '[data-completion]'), /^3 videos optimized\./);
    for (const output of outputs) rmSync(output);
  });

  test('Convert Video, Change Speed and Trim in the window: Cancel gives the canceled box and leaves nothing', async () => {
    await showTool(app, 'video', 'video-convert');
    await drop(long);
    await choose(app, 'Resolution', 'Full HD (1080p)');
    await click(app, '[data-process]');
    await running(long[0]);
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), { what: 'the canceled box' });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Conversion canceledTry again');
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    assert.deepEqual(tempLeft(), []);
    await shot(app, 'video-convert-canceled');

    await showTool(app, 'video', 'video-speed');
    if (await exists(app, '[data-reset]')) await click(app, '[data-reset]');
    await shot(app, 'video-speed-empty');
    await drop(long);
    await choose(app, 'Playback speed', '0.25');
    await click(app, '[data-process]');
    await running(long[0]);
    await shot(app, 'video-speed-running');
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), { what: 'the canceled box' });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Speed change canceledTry again');
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    assert.deepEqual(
      readdirSync(folder).filter((name) => name.includes('speed-changed')),
      [],
    );
    await shot(app, 'video-speed-canceled');

    await showTool(app, 'video', 'video-trim');
    if (await exists(app, '[data-reset]')) await click(app, '[data-reset]');
    if (await exists(app, '[data-remove-video]')) await click(app, '[data-remove-video]');
    await waitFor(() => exists(app, '[data-dropzone]'), { what: 'the empty trim' });
    await shot(app, 'video-trim-empty');
    await pointer.dropFiles([long[0]], '[data-dropzone]');
    await waitFor(() => exists(app, '[data-time="end"]'), { what: 'the trim fields' });
    // Re-encoded: long enough to stop.
    await flip(app, 'Re-Encode');
    await click(app, '[data-process]');
    await waitFor(async () => /^Trimming\.\.\. \d+%$/.test(await textOf(app, '[data-process]')), {
      timeout: 60_000,
      what: 'the trim to report progress',
    });
    await shot(app, 'video-trim-running');
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), { what: 'the canceled box' });
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    assert.ok(!existsSync(long[0].replace('.mp4', '-trimmed.mp4')));
    await shot(app, 'video-trim-canceled');
    await click(app, '[data-try-again]');
    await waitFor(() => exists(app, '[data-show-in-finder]'), {
      timeout: 120_000,
      what: 'the trim run again',
    });
    near(probe(long[0].replace('.mp4', '-trimmed.mp4')).duration, 60, 0.5, 'the whole clip');
  });

  test('a file that is no video fails like a stop, says why, and writes nothing', async () => {
    for (const [tool, text] of [
      ['video-convert', 'Conversion canceled'],
      ['video-optimize', 'Optimization canceled'],
      ['video-speed', 'Speed change canceled'],
    ]) {
      await showTool(app, 'video', tool);
      await drop([file('broken.mp4')]);
      await click(app, '[data-process]');
      await waitFor(() => exists(app, '[data-canceled-box]'), {
        timeout: 60_000,
        what: 'the canceled box',
      });
      assert.equal(await textOf(app, '[data-canceled-box]'), `${text}Try again`);
      assert.ok(await exists(app, '[data-failure]'), 'the row says why');
      assert.deepEqual(
        readdirSync(folder).filter((name) => name.startsWith('broken')),
        ['broken.mp4'],
      );
      await shot(app, `${tool}-failed`);
      if (tool !== 'video-convert') {
        await click(app, '[data-reset]');
        await waitFor(() => exists(app, '[data-dropzone]'), { what: 'the empty tool' });
        await shot(app, `${tool}-empty`);
      }
    }
  });
});
