// The video, audio, download and PDF engines with the real Debian tools, called from the tool
// window's page: what ffprobe, pdfinfo and identify read in the outputs, progress that reaches
// 100 once, a cancel that leaves no process and no file, and a download from loopback.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { call, closedJob, startEngine, tempFolder } from './lib/engine_page.mjs';
import { listenOnLoopback } from './lib/fake_server.mjs';
import { clip, identify, pdf, probe, tone } from './lib/media_fixtures.mjs';
import { treeWhere } from './lib/processes.mjs';
import { programPid } from './lib/program_process.mjs';
import { waitFor } from './lib/wait.mjs';

const media = (extra = {}) => ({
  suffix: { enabled: true, value: '-done' },
  outputFolder: 'Same folder',
  removeOriginal: false,
  ...extra,
});

const hundreds = (progress) => progress.filter((p) => (p.percentage ?? p) === 100).length;

describe('media and document engines', () => {
  let profile;
  let app;
  let folder;
  let jobs = 0;

  before(async () => {
    ({ profile, app } = await startEngine('engine-media'));
    folder = join(profile.home, 'Media');
    mkdirSync(folder, { recursive: true });
  });
  after(async () => {
    await app?.stop();
    profile?.remove();
  });

  const file = (name) => join(folder, name);
  const tempLeft = () => readdirSync(tempFolder(profile));
  async function runJob(operation, input, options) {
    const key = `job-${(jobs += 1)}`;
    await call(app, 'startMedia', key, operation, input, options);
    return closedJob(app, key);
  }

  test('video and audio jobs write what ffprobe expects and reach 100 once', async () => {
    clip(file('clip.mp4'), 2);
    clip(file('four.mp4'), 4);
    tone(file('song.wav'), 2);
    const cases = [
      [
        'convertVideo',
        'clip.mp4',
        { format: 'mkv', codec: 'vp9', resolution: '120p' },
        'clip-done.mkv',
        'vp9',
        2,
        160,
      ],
      [
        'convertVideo',
        'clip.mp4',
        { format: 'mp4', codec: 'h264', resolution: 'same' },
        'clip-done.mp4',
        'h264',
        2,
        320,
      ],
      ['optimizeVideo', 'clip.mp4', { quality: 'very-low' }, 'clip-done(1).mp4', 'hevc', 2, 320],
      [
        'trimVideo',
        'four.mp4',
        { duration: ['00:00:01', '00:00:03'], reEncode: true, mute: false },
        'four-done.mp4',
        'h264',
        2,
        320,
      ],
      ['changeVideoSpeed', 'clip.mp4', { speed: 2 }, 'clip-done(2).mp4', 'h264', 1, 320],
      ['changeVideoSpeed', 'clip.mp4', { speed: 0.25 }, 'clip-done(3).mp4', 'h264', 8, 320],
      ['convertAudio', 'song.wav', { format: 'MP3' }, 'song-done.mp3', 'mp3', 2, undefined],
    ];
    for (const [operation, input, extra, output, codec, seconds, width] of cases) {
      const job = await runJob(operation, file(input), media(extra));
      assert.deepEqual(job.closes, [[0, file(output)]], `${operation} ${JSON.stringify(job)}`);
      const probed = probe(file(output), width === undefined ? 'a:0' : 'v:0');
      assert.equal(probed.codec, codec, operation);
      if (width !== undefined) assert.equal(probed.width, width, operation);
      assert.ok(Math.abs(probed.duration - seconds) < 0.35, `${operation}: ${probed.duration} s`);
      assert.equal(
        hundreds(job.progress),
        1,
        `${operation} progress ${JSON.stringify(job.progress)}`,
      );
      assert.deepEqual(job.progress[0], { percentage: 0, newSize: 0 });
    }
    assert.deepEqual(tempLeft(), []);
  });

  test('a cancel mid-run ends ffmpeg and leaves no output and no temporary file', async () => {
    clip(file('long.mp4'), 60, { size: '640x480' });
    const key = 'cancel';
    await call(
      app,
      'startMedia',
      key,
      'optimizeVideo',
      file('long.mp4'),
      media({ quality: 'very-high' }),
    );
    await waitFor(
      async () => (await call(app, 'job', key)).ok.progress.some((p) => p.percentage > 0),
      {
        timeout: 60_000,
        what: 'the first progress',
      },
    );
    const program = programPid(app);
    const ffmpegs = () => treeWhere(program, 'cmdline', (line) => line.includes('ffmpeg'));
    assert.ok(ffmpegs().length > 0);
    await call(app, 'cancel', key);
    const job = await closedJob(app, key);
    assert.deepEqual(job.closes, [[null, null]]);
    await waitFor(() => ffmpegs().length === 0, { what: 'ffmpeg to end' });
    assert.deepEqual(tempLeft(), []);
    assert.deepEqual(
      readdirSync(folder).filter((name) => name.startsWith('long')),
      ['long.mp4'],
    );
  });

  test('a download through yt-dlp from loopback lands under the name of its title', async () => {
    clip(file('served.mp4'), 1);
    const body = readFileSync(file('served.mp4'));
    const server = await listenOnLoopback({
      http: http.createServer((request, response) => {
        response.writeHead(200, { 'Content-Type': 'video/mp4', 'Content-Length': body.length });
        response.end(body);
      }),
    });
    try {
      const downloads = join(profile.home, 'Downloads');
      mkdirSync(downloads, { recursive: true });
      const key = 'download';
      await call(
        app,
        'startDownload',
        key,
        `${server.origin}/clip.mp4`,
        downloads,
        'A 50% "clip" / take 2',
      );
      const job = await closedJob(app, key);
      assert.deepEqual(job.closes, [[false]], JSON.stringify(job));
      assert.equal(job.output, join(downloads, 'A 50% "clip"  take 2.mp4'));
      assert.deepEqual(readFileSync(job.output), body);
      assert.equal(hundreds(job.progress), 1, JSON.stringify(job.progress));
    } finally {
      server.http.close();
    }
    assert.deepEqual(tempLeft(), []);
  });

  test('PDF: compress, encrypt with 128-bit keys, convert, split and merge', async () => {
    pdf(file('doc.pdf'), 3);
    const none = { enabled: false, value: '' };
    const compressed = await call(app, 'pdf.compressPdf', file('doc.pdf'), 'Same folder', false, {
      enabled: true,
      value: '-small',
    });
    assert.equal(compressed.ok?.path, file('doc-small.pdf'), JSON.stringify(compressed));

    const password = `open "it" now; 'ok' $HOME`;
    const encrypted = await call(
      app,
      'pdf.encryptPdf',
      file('doc-small.pdf'),
      'Same folder',
      true,
      none,
      'owner pw',
      password,
    );
    assert.equal(encrypted.ok?.path, file('doc-small.pdf'), JSON.stringify(encrypted));
    const info = execFileSync('/usr/bin/pdfinfo', ['-upw', password, file('doc-small.pdf')], {
      encoding: 'utf8',
    });
    assert.match(info, /Encrypted:\s+yes/);
    assert.match(info, /Pages:\s+3/);
    assert.throws(() =>
      execFileSync('/usr/bin/pdfinfo', [file('doc-small.pdf')], { stdio: 'pipe' }),
    );
    const raw = readFileSync(file('doc-small.pdf'), 'latin1');
    assert.match(raw, /\/Length 128/);
    assert.match(raw, /\/R 3/);
    assert.ok(!profile.readLog().includes(password));

    for (const [format, extension] of [
      ['jpg', 'jpg'],
      ['png', 'png'],
    ]) {
      const out = await call(app, 'pdf.convertPdfTo', file('doc.pdf'), {
        outputFolder: 'Same folder',
        removeOriginal: false,
        format,
      });
      const names = readdirSync(out.ok.path).sort();
      assert.equal(names.length, 3, `${format}: ${names}`);
      for (const name of names) assert.ok(name.endsWith(`.${extension}`), name);
      assert.equal(identify(join(out.ok.path, names[0]))[0], format === 'jpg' ? 'JPEG' : 'PNG');
    }
    const html = await call(app, 'pdf.convertPdfTo', file('doc.pdf'), {
      outputFolder: 'Same folder',
      removeOriginal: false,
      format: 'html',
    });
    assert.equal(html.ok?.path, file('doc(2)'), JSON.stringify(html));
    assert.ok(readdirSync(html.ok.path).some((name) => name.endsWith('.html')));
    assert.ok(!readdirSync(folder).some((name) => name.endsWith('.partial')));

    const split = await call(app, 'pdf.splitPdf', file('doc.pdf'), 'Same folder', false);
    const pages = split.ok.path;
    assert.deepEqual(readdirSync(pages).sort(), ['page-1.pdf', 'page-2.pdf', 'page-3.pdf']);
    const merged = await call(
      app,
      'pdf.mergePdf',
      [join(pages, 'page-3.pdf'), file('doc.pdf')],
      'Same folder',
      'merged',
      false,
    );
    assert.equal(merged.ok?.path, join(pages, 'merged.pdf'), JSON.stringify(merged));
    assert.match(
      execFileSync('/usr/bin/pdfinfo', [merged.ok.path], { encoding: 'utf8' }),
      /Pages:\s+4/,
    );
    assert.ok(statSync(merged.ok.path).size > 0);
  });
});
