// Convert Audio and Optimize Audio with the real ffmpeg of the tool library, on sounds made
// here: a tone, a song with a cover picture, a silence, ten-minute tones long enough to stop,
// and a file that only claims to be MP3. Requests from the file manager start by themselves;
// files dropped on the window wait for the button. Outputs are read back with ffprobe.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, readdirSync, writeFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { probe, silence, streams, tone, toneWithCover } from './lib/media_fixtures.mjs';
import { startMediaTools } from './lib/media_tools.mjs';
import { hold, holding } from './lib/processes.mjs';
import { saveScreen } from './lib/screens.mjs';
import { click, exists, rows, showTool, textOf, waitForEnd } from './lib/tool_panel.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

const shot = (app, name) => saveScreen(app, 'app', name);

/** A twenty-minute tone, made once and copied: long enough to be stopped while it converts. */
function longTones(file, names) {
  const first = file(names[0]);
  // Mono Vorbis at its lowest quality keeps the file small and quick to make.
  execFileSync('/usr/bin/ffmpeg', [
    '-v',
    'error',
    '-y',
    '-f',
    'lavfi',
    '-i',
    'sine=frequency=330:duration=1200',
    '-ac',
    '1',
    '-c:a',
    'libvorbis',
    '-q:a',
    '0',
    first,
  ]);
  for (const name of names.slice(1)) copyFileSync(first, file(name));
  return names.map(file);
}

describe('audio tools', () => {
  let tools;
  let app;
  let file;
  let folder;
  let long;
  let request;
  let drop;
  let running;
  let ffmpegsOfOurs;
  let tempLeft;

  before(async () => {
    tools = await startMediaTools('audio-tools', 'Music', (file) => {
      tone(file('song.wav'), 3);
      tone(file('song.ogg'), 3);
      toneWithCover(file('cover.mp3'), 3);
      silence(file('silent.wav'), 3);
      tone(file('voice.m4a'), 1);
      writeFileSync(file('broken.mp3'), 'not a sound at all');
      long = longTones(file, ['long 1.ogg', 'long 2.ogg', 'long 3.ogg']);
    });
    ({ app, file, folder, request, drop, running, ffmpegsOfOurs, tempLeft } = tools);
  });
  after(() => tools?.stop());

  test('Convert Audio from the file manager: a song with a cover becomes M4A and OGG without a picture', async () => {
    const inputs = ['song.wav', 'cover.mp3', 'silent.wav'].map(file);
    // WAV and MP3 are listed, so the first target left is M4A.
    await request('audio-convert', inputs);
    const outputs = ['song', 'cover', 'silent'].map((stem) => file(`${stem}-converted.m4a`));
    await waitForFiles(outputs, 'the M4A files');
    for (const output of outputs) {
      assert.deepEqual(streams(output), ['audio aac'], output);
      assert.ok(Math.abs(probe(output, 'a:0').duration - 3) < 0.2, output);
    }
    await waitForEnd(app);
    assert.match(await textOf(app, '[data-completion]'), /^3 audios converted\./);
    await shot(app, 'audio-convert-finished');

    // The stored options of an automatic start win over the target the intake chose.
    await app.execute('app', `localStorage.setItem('audio-convert-config', arguments[0])`, [
      JSON.stringify({ format: 'ogg' }),
    ]);
    await request('audio-convert', [file('cover.mp3')]);
    await waitForFiles([file('cover-converted.ogg')], 'the OGG file');
    assert.deepEqual(streams(file('cover-converted.ogg')), ['audio vorbis']);
    await waitForEnd(app);
    for (const input of inputs) assert.ok(existsSync(input), `${input} is kept`);
  });

  test('Optimize Audio from the file manager re-encodes each format and never runs an M4A', async () => {
    await request('audio-optimize', [file('cover.mp3'), file('song.ogg'), file('voice.m4a')]);
    const mp3 = file('cover-optimized.mp3');
    const ogg = file('song-optimized.ogg');
    await waitForFiles([mp3, ogg], 'the optimized files');
    assert.deepEqual(streams(mp3), ['audio mp3']);
    assert.deepEqual(streams(ogg), ['audio vorbis']);
    await waitForEnd(app);
    const listed = await rows(app);
    assert.deepEqual(
      listed.map((row) => row.unsupported),
      [false, false, true],
    );
    assert.ok(!existsSync(file('voice-optimized.m4a')));
    assert.match(await textOf(app, '[data-completion]'), /^2 audios optimized\./);
    await shot(app, 'audio-optimize-finished');
  });

  test('Convert Audio in the window: dropped files wait, and stopping one of three converts two', async () => {
    const inputs = long;
    await showTool(app, 'audio', 'audio-convert');
    if (await exists(app, '[data-reset]')) await click(app, '[data-reset]');
    await shot(app, 'audio-convert-empty');
    await drop(inputs);
    await sleep(1000);
    assert.ok(!(await exists(app, '[data-stop]')), 'a drop started a run');
    assert.equal(await textOf(app, '[data-process]'), 'Convert');
    await shot(app, 'audio-convert-listed');

    await click(app, '[data-process]');
    // The jobs may take turns for the cores: the second one is stopped while it runs.
    await running(inputs[1]);
    hold(ffmpegsOfOurs(inputs[1]));
    assert.match(await textOf(app, '[data-process]'), /^Conversion in progress\.\.\. \d+%$/);
    await shot(app, 'audio-convert-running');
    await click(app, '[data-stop]', inputs[1]);
    await waitForEnd(app);

    assert.match(await textOf(app, '[data-completion]'), /^2 audios converted\./);
    const made = [inputs[0], inputs[2]].map((input) => input.replace('.ogg', '-converted.mp3'));
    for (const output of made) {
      assert.deepEqual(streams(output), ['audio mp3']);
      assert.ok(Math.abs(probe(output, 'a:0').duration - 1200) < 1, output);
    }
    assert.ok(!existsSync(inputs[1].replace('.ogg', '-converted.mp3')), 'the stopped output');
    assert.deepEqual(
      (await rows(app)).map((row) => row.canceled),
      [false, true, false],
    );
    await waitFor(() => ffmpegsOfOurs().length === 0, { what: 'no ffmpeg of ours left' });
    assert.deepEqual(tempLeft(), []);
    await shot(app, 'audio-convert-stopped-one');
  });

  test('Optimize Audio in the window: Cancel stops every job, "Try again" runs them again', async () => {
    const inputs = long;
    const outputs = inputs.map((input) => input.replace('.ogg', '-optimized.ogg'));
    await showTool(app, 'audio', 'audio-optimize');
    await drop(inputs);
    await shot(app, 'audio-optimize-listed');
    await click(app, '[data-process]');
    // However fast the machine, no job may end before the Cancel.
    await running();
    const release = holding(ffmpegsOfOurs);
    assert.match(await textOf(app, '[data-process]'), /^Optimization in progress\.\.\. \d+%$/);
    await shot(app, 'audio-optimize-running');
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
    await shot(app, 'audio-optimize-canceled');

    await click(app, '[data-try-again]');
    await waitForFiles(outputs, 'the optimized files of the second run');
    await waitForEnd(app);
    for (const output of outputs) assert.deepEqual(streams(output), ['audio vorbis']);
    assert.match(await textOf(app, '[data-completion]'), /^3 audios optimized\./);
  });

  test('a file that is no sound fails like a stop: the canceled box, and nothing written', async () => {
    await showTool(app, 'audio', 'audio-convert');
    await drop([file('broken.mp3')]);
    await click(app, '[data-process]');
    await waitFor(() => exists(app, '[data-canceled-box]'), {
      timeout: 60_000,
      what: 'the canceled box',
    });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Conversion canceledTry again');
    assert.deepEqual(
      (await rows(app)).map((row) => row.canceled),
      [true],
    );
    assert.deepEqual(
      readdirSync(folder).filter((name) => name.startsWith('broken')),
      ['broken.mp3'],
    );
    await shot(app, 'audio-convert-failed');

    await showTool(app, 'audio', 'audio-optimize');
    await drop([file('broken.mp3')]);
    await click(app, '[data-process]');
    await waitFor(() => exists(app, '[data-canceled-box]'), {
      timeout: 60_000,
      what: 'the canceled box',
    });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Optimization canceledTry again');
    await shot(app, 'audio-optimize-failed');
    await click(app, '[data-reset]');
    await waitFor(() => exists(app, '[data-dropzone]'), { what: 'the empty tool' });
    await shot(app, 'audio-optimize-empty');
  });
});
