// Convert Video, Optimize Video, Change Speed and Trim Video asked for by the file manager,
// with the real ffmpeg of the tool library, on clips made here: clips with sound in MP4, MOV and
// WEBM, a silent one, one of odd size, and one with a key frame every second. Convert and
// Optimize start by themselves; Change Speed and Trim list the files and wait. Outputs are read
// back with ffprobe.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, rmSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { clip, probe, streams } from './lib/media_fixtures.mjs';
import { saveScreen } from './lib/screens.mjs';
import { choose, click, exists, rows, textOf, typeInto, waitForEnd } from './lib/tool_panel.mjs';
import {
  flip,
  near,
  oddClip,
  probeHeight,
  sceneClip,
  silentClip,
  startVideoTools,
  streamSeconds,
  webmClip,
} from './lib/video_tools.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

const shot = (app, name) => saveScreen(app, 'app', name);

describe('video tools asked for by the file manager', () => {
  let tools;
  let app;
  let file;
  let folder;
  let pointer;
  let request;
  let drop;
  let listed;
  let running;
  let ffmpegsOfOurs;
  let tempLeft;
  let recordProgress;
  let progressShown;
  let assertClimbsTo100AtMost;

  before(async () => {
    tools = await startVideoTools('video-tools', (file) => {
      clip(file('clip.mp4'), 4);
      clip(file('clip.mov'), 4);
      sceneClip(file('scene.mp4'), 6);
      silentClip(file('silent.mkv'), 4);
      oddClip(file('odd.mkv'), 3);
      webmClip(file('small.webm'), 3);
    });
    ({
      app,
      file,
      folder,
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
    } = tools);
  });
  after(() => tools?.stop());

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
      // The finished run's rows name the same files: they go first.
      if (await exists(app, '[data-reset]')) await click(app, '[data-reset]');
      await request('video-speed', inputs);
      await listed(inputs);
      await waitFor(
        () =>
          app.execute('app', `return document.querySelector('[data-process]')?.disabled === false`),
        { what: 'the start button enabled' },
      );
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
    near(probe(copied).duration, 4, 0.2, 'the copied cut');
  });
});
