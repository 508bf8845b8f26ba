// The three download tools with Debian's yt-dlp against a loopback stand-in of the sites (see
// lib/video_sites.mjs), which checks every request: the video platform's information through
// the native command (formats by container and height, a ciphered one among them, the quality
// chosen, the MP3 made), another site's page (title, length, picture, the download), a stop in
// the middle of a transfer that leaves no process and no file, and answers that come late.

import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { tempFolder } from './lib/engine_page.mjs';
import { probe, streams } from './lib/media_fixtures.mjs';
import { processTree } from './lib/processes.mjs';
import { programPid } from './lib/program_process.mjs';
import { Profile, Running } from './lib/program.mjs';
import { saveScreen } from './lib/screens.mjs';
import { installToolLibrary } from './lib/tool_library.mjs';
import {
  choose,
  click,
  exists,
  showTool,
  textOf,
  typeInto,
  waitForEnd,
} from './lib/tool_panel.mjs';
import { VideoSites } from './lib/video_sites.mjs';
import { sleep, waitFor, waitForFiles } from './lib/wait.mjs';

const SHARE = 'Sh4r3Tr4ck1ng123';
const shot = (app, name) => saveScreen(app, 'app', name);

describe('download tools', () => {
  const profile = new Profile('download-tools');
  let sites;
  let app;
  let downloads;

  const watch = (id) => `${sites.origin}/watch?v=${id}`;
  const ytDlpsOfOurs = () =>
    processTree(programPid(app)).filter((pid) => {
      try {
        return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('yt-dlp');
      } catch {
        return false;
      }
    });
  const tempLeft = () => readdirSync(tempFolder(profile));
  const selectOptions = (row) =>
    app.execute(
      'app',
      `const item = [...document.querySelectorAll('.preference-list li')]
         .find((li) => li.firstElementChild?.textContent === arguments[0]);
       const select = item.querySelector('select');
       return { options: [...select.options].map((o) => o.textContent),
                chosen: select.options[select.selectedIndex]?.textContent };`,
      [row],
    );
  const buttonText = () => textOf(app, '[data-process]');
  /** Waits for the download button to say a transfer is under way. */
  const downloading = () =>
    waitFor(async () => /^Downloading\.\.\. \d+%$/.test((await buttonText()) ?? ''), {
      timeout: 60_000,
      what: 'the download to be under way',
    });

  before(async () => {
    sites = await VideoSites.start(join(profile.root, 'sites'), SHARE);
    profile.writeInstallation({
      endpoints: { video_platform_info: sites.origin, video_platform_web: sites.origin },
      video_platform: { domain: sites.host, share_id: SHARE },
    });
    profile.writeData({ name: 'Ada', settings: { enableHotkey: false } });
    // ffmpeg joins the streams and makes the MP3; the tools install only yt-dlp themselves.
    installToolLibrary(profile);
    downloads = join(profile.home, 'Downloads');
    mkdirSync(downloads, { recursive: true });
    app = await Running.start(profile);
    await app.waitUntilReady('app');
  });
  after(async () => {
    await app?.stop();
    await sites?.stop();
    profile.remove();
  });

  test('Download Video lists the formats, downloads the quality chosen, and stops mid-transfer', async () => {
    await showTool(app, 'video', 'youtube-download');
    assert.equal(await textOf(app, '[data-side-note]'), 'No video selected');
    await shot(app, 'youtube-download-empty');

    await typeInto(app, '[data-address]', watch('clipvideo01'));
    await waitFor(() => exists(app, '[data-video-title]'), { what: 'the video information' });
    assert.equal(await textOf(app, '[data-video-title]'), 'Loopback Clip / take 1');
    assert.equal(await textOf(app, '[data-duration]'), 'Duration: 00:00:03');
    const player = await app.execute('app', 'return document.querySelector("[data-player]").src');
    assert.equal(player, `${sites.origin}/embed/clipvideo01?si=${SHARE}`);
    // The highest stream is the ciphered WebM one: listed all the same.
    assert.deepEqual(await selectOptions('Output format'), {
      options: ['WEBM', 'MP4'],
      chosen: 'WEBM',
    });
    assert.deepEqual((await selectOptions('Video quality')).options, ['1440p']);
    await choose(app, 'Output format', 'MP4');
    assert.deepEqual(await selectOptions('Video quality'), {
      options: ['360p', '180p'],
      chosen: '360p',
    });
    await choose(app, 'Video quality', '180p');
    await shot(app, 'youtube-download-listed');

    await click(app, '[data-process]');
    const output = join(downloads, 'Loopback Clip  take 1.mp4');
    await waitForFiles([output], 'the downloaded video');
    await waitForEnd(app);
    assert.deepEqual(streams(output), ['video h264', 'audio aac']);
    assert.equal(probe(output).width, 320);
    assert.ok(await exists(app, '[data-show-in-finder]'));
    await shot(app, 'youtube-download-finished');
    // The manifest and the streams of the height chosen, nothing else.
    assert.deepEqual(
      sites.requests
        .filter(({ path }) => !path.startsWith('/embed/') && path !== '/youtubei/v1/player')
        .map(({ path }) => path),
      ['/watch?v=clipvideo01', '/media/v180.mp4', '/media/a.m4a'],
    );

    // A stream that trickles, stopped while it comes.
    await typeInto(app, '[data-address]', watch('slowvideo01'));
    await waitFor(async () => (await textOf(app, '[data-video-title]')) === 'Slow Clip', {
      what: 'the slow video',
    });
    await choose(app, 'Output format', 'MP4');
    await click(app, '[data-process]');
    await downloading();
    assert.ok(ytDlpsOfOurs().length > 0);
    await shot(app, 'youtube-download-running');
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), { what: 'the canceled download' });
    assert.equal(await textOf(app, '[data-canceled-box]'), 'Download canceledTry again');
    await waitFor(() => ytDlpsOfOurs().length === 0, { what: 'no yt-dlp of ours left' });
    assert.deepEqual(
      readdirSync(downloads).filter((name) => name.startsWith('Slow')),
      [],
    );
    assert.deepEqual(tempLeft(), []);
    await shot(app, 'youtube-download-canceled');

    // A video whose page has gone: the download fails like a stop.
    await typeInto(app, '[data-address]', watch('gonevideo01'));
    await waitFor(async () => (await textOf(app, '[data-video-title]')) === 'Gone Clip', {
      what: 'the gone video',
    });
    await click(app, '[data-process]');
    await waitFor(() => exists(app, '[data-canceled-box]'), {
      timeout: 60_000,
      what: 'the failed download',
    });
    assert.deepEqual(tempLeft(), []);
    await shot(app, 'youtube-download-failed');
    assert.deepEqual(sites.unexpected, []);
  });

  test('Download MP3 makes the sound an MP3 named after the title; late answers are ignored', async () => {
    await showTool(app, 'video', 'youtube-mp3');
    await shot(app, 'youtube-mp3-empty');
    // Nothing may follow the id in this tool's addresses.
    await typeInto(app, '[data-address]', `${watch('clipvideo01')}&t=5`);
    await sleep(500);
    assert.equal(await buttonText(), 'Loading Info...');
    await typeInto(app, '[data-address]', watch('clipvideo01'));
    await waitFor(async () => (await buttonText()) === 'Download', { what: 'the title' });
    await shot(app, 'youtube-mp3-listed');
    await click(app, '[data-process]');
    const output = join(downloads, 'Loopback Clip  take 1.mp3');
    await waitForFiles([output], 'the MP3');
    await waitForEnd(app);
    assert.deepEqual(streams(output), ['audio mp3']);
    assert.ok(Math.abs(probe(output, 'a:0').duration - 3) < 0.2);
    await shot(app, 'youtube-mp3-finished');

    // The answer for the address typed first comes after the one typed next: it is not shown.
    await click(app, '[data-reset]');
    await typeInto(app, '[data-address]', watch('oldanswer01'));
    await typeInto(app, '[data-address]', watch('newanswer01'));
    await waitFor(async () => (await textOf(app, '[data-video-title]')) === 'New Video', {
      what: 'the newer answer',
    });
    await waitFor(() => sites.lateAnswered === true, { what: 'the late answer to go out' });
    await sleep(1500);
    assert.equal(await textOf(app, '[data-video-title]'), 'New Video');
    const asked = sites
      .requested('/youtubei/v1/player')
      .map(({ body }) => JSON.parse(body).videoId)
      .slice(-2);
    assert.deepEqual(asked, ['oldanswer01', 'newanswer01']);
    assert.deepEqual(sites.unexpected, []);
  });

  test('the other-site download shows the page video, downloads it and stops mid-transfer', async () => {
    await showTool(app, 'video', 'other-download', 'other');
    await shot(app, 'other-download-empty');
    assert.equal(await textOf(app, '[data-note]'), 'Paste your video link to get started');

    // Nothing loaded yet: a page without a video says why.
    await typeInto(app, '[data-address]', `${sites.origin}/clips/nothing`);
    await waitFor(() => exists(app, '[data-load-failure]'), {
      timeout: 60_000,
      what: 'the failure',
    });
    assert.match(await textOf(app, '[data-load-failure]'), /^Error loading video info: /);
    await shot(app, 'other-download-failed-load');

    await typeInto(app, '[data-address]', `${sites.origin}/clips/one`);
    await waitFor(() => exists(app, '[data-thumbnail]'), {
      timeout: 60_000,
      what: 'the page video',
    });
    assert.equal(await textOf(app, '[data-video-title]'), 'LD Clip');
    assert.equal(await textOf(app, '[data-duration]'), 'Duration: 00:00:03');
    const thumbnail = await app.execute(
      'app',
      'return document.querySelector("[data-thumbnail]").src',
    );
    assert.equal(
      thumbnail,
      `data:image/png;base64,${readFileSync(join(profile.root, 'sites', 'thumb.jpg')).toString('base64')}`,
    );
    await shot(app, 'other-download-listed');
    await click(app, '[data-process]');
    const output = join(downloads, 'LD Clip.mp4');
    await waitForFiles([output], 'the page video');
    await waitForEnd(app);
    assert.deepEqual(streams(output), ['video h264', 'audio aac']);
    await shot(app, 'other-download-finished');

    await typeInto(app, '[data-address]', `${sites.origin}/clips/slow`);
    await waitFor(async () => (await textOf(app, '[data-video-title]')) === 'Slow Page Clip', {
      timeout: 60_000,
      what: 'the slow page video',
    });
    await click(app, '[data-process]');
    await downloading();
    await shot(app, 'other-download-running');
    await click(app, '[data-cancel]');
    await waitFor(() => exists(app, '[data-canceled-box]'), { what: 'the canceled download' });
    await waitFor(() => ytDlpsOfOurs().length === 0, { what: 'no yt-dlp of ours left' });
    assert.deepEqual(
      readdirSync(downloads).filter((name) => name.startsWith('Slow')),
      [],
    );
    assert.deepEqual(tempLeft(), []);
    await shot(app, 'other-download-canceled');

    // The video went away between the look and the download.
    await typeInto(app, '[data-address]', `${sites.origin}/clips/gone`);
    await waitFor(async () => (await textOf(app, '[data-video-title]')) === 'Gone Page Clip', {
      timeout: 60_000,
      what: 'the page whose video goes',
    });
    sites.gone.add('gone-clip.mp4');
    await click(app, '[data-process]');
    await waitFor(() => exists(app, '[data-canceled-box]'), {
      timeout: 60_000,
      what: 'the failed download',
    });
    assert.ok(!existsSync(join(downloads, 'Gone Page Clip.mp4')));
    await shot(app, 'other-download-failed');
    // Every yt-dlp call of the tools read the page itself; the picture came through the
    // native fetch.
    assert.deepEqual(sites.unexpected, []);
    assert.ok(sites.requested('/thumb.jpg').length >= 1);
  });
});
