// The video tools in the tool window, with the real ffmpeg of the tool library: dropped clips
// wait for the button, a row's stop and "Cancel" end their ffmpeg and leave no output, "Try
// again" runs anew, and a file that only claims to be a video fails alone.

import assert from 'node:assert/strict';
import { existsSync, readdirSync, rmSync, writeFileSync, copyFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { clip, probe, streams } from './lib/media_fixtures.mjs';
import { saveScreen } from './lib/screens.mjs';
import { choose, click, exists, rows, showTool, textOf, waitForEnd } from './lib/tool_panel.mjs';
import { hold, holding } from './lib/processes.mjs';
import { flip, near, probeHeight, startVideoTools } from './lib/video_tools.mjs';
import { sleep, waitFor } from './lib/wait.mjs';

const shot = (app, name) => saveScreen(app, 'app', name);

describe('video tools in the window', () => {
  let long;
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
    tools = await startVideoTools('video-window', (file) => {
      writeFileSync(file('broken.mp4'), 'not a video at all');
      // A minute at 15 frames a second: quick to make, slow enough to stop once scaled up.
      clip(file('long 1.mp4'), 60, { rate: 15 });
      for (const n of [2, 3]) copyFileSync(file('long 1.mp4'), file(`long ${n}.mp4`));
      long = [1, 2, 3].map((n) => file(`long ${n}.mp4`));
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
    hold(ffmpegsOfOurs(long[1]));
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
    // However fast the machine, no job may end before the Cancel.
    await running();
    const release = holding(ffmpegsOfOurs);
    assert.match(await textOf(app, '[data-process]'), /^Optimization in progress\.\.\. \d+%$/);
    await shot(app, 'video-optimize-running');
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), {
      timeout: 60_000,
      what: 'the canceled box',
    });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Optimization canceledTry again');
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    release();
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
    await running();
    let release = holding(ffmpegsOfOurs);
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), { what: 'the canceled box' });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Conversion canceledTry again');
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    release();
    assert.deepEqual(tempLeft(), []);
    await shot(app, 'video-convert-canceled');

    await showTool(app, 'video', 'video-speed');
    if (await exists(app, '[data-reset]')) await click(app, '[data-reset]');
    await shot(app, 'video-speed-empty');
    await drop(long);
    await choose(app, 'Playback speed', '0.25');
    await click(app, '[data-process]');
    await running();
    release = holding(ffmpegsOfOurs);
    await shot(app, 'video-speed-running');
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), { what: 'the canceled box' });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Speed change canceledTry again');
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    release();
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
    hold(ffmpegsOfOurs());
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
