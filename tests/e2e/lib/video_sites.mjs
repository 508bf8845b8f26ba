// A loopback stand-in for the sites the download tools reach: the video platform's information
// interface (the player request the native command makes), its embedded player, its video pages
// as yt-dlp reads them (a DASH manifest of separate video and sound streams) and another site's
// page with a video (JSON-LD, as such pages publish it). Every request is checked against what
// these routes expect; anything else is kept as unexpected for the test to look at.

import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';
import { listenOnLoopback } from './fake_server.mjs';

const ffmpeg = (...args) => execFileSync('/usr/bin/ffmpeg', ['-v', 'error', '-y', ...args]);

/** The streams the pages serve, made once into `folder`. */
function makeMedia(folder) {
  mkdirSync(folder, { recursive: true });
  const at = (name) => join(folder, name);
  const picture = (size) => ['-f', 'lavfi', '-i', `testsrc=size=${size}:rate=25:duration=3`];
  const sound = ['-f', 'lavfi', '-i', 'sine=frequency=440:duration=3'];
  const h264 = ['-c:v', 'libx264', '-pix_fmt', 'yuv420p'];
  ffmpeg(...picture('320x180'), ...h264, '-an', at('v180.mp4'));
  ffmpeg(...picture('640x360'), ...h264, '-an', at('v360.mp4'));
  ffmpeg(...sound, '-c:a', 'aac', at('a.m4a'));
  ffmpeg(...picture('320x180'), ...sound, ...h264, '-c:a', 'aac', '-shortest', at('clip.mp4'));
  ffmpeg('-f', 'lavfi', '-i', 'color=c=blue:s=64x36:d=0.04', '-frames:v', '1', at('thumb.jpg'));
  const read = (name) => readFileSync(at(name));
  return {
    'v180.mp4': read('v180.mp4'),
    'v360.mp4': read('v360.mp4'),
    'a.m4a': read('a.m4a'),
    'clip.mp4': read('clip.mp4'),
    'thumb.jpg': read('thumb.jpg'),
  };
}

/** The platform's player answer for a video: formats as the platform lists them. */
function playerAnswer(id, title, origin) {
  const media = (name) => `${origin}/media/${name}`;
  return {
    playabilityStatus: { status: 'OK' },
    streamingData: {
      adaptiveFormats: [
        {
          itag: 134,
          url: media('v360.mp4'),
          mimeType: 'video/mp4; codecs="avc1.64001e"',
          width: 640,
          height: 360,
          bitrate: 60000,
        },
        {
          itag: 160,
          url: media('v180.mp4'),
          mimeType: 'video/mp4; codecs="avc1.64000d"',
          width: 320,
          height: 180,
          bitrate: 40000,
        },
        // Only the platform's player code could complete this one's address.
        {
          itag: 271,
          signatureCipher: `s=AAAA&sp=sig&url=${encodeURIComponent(media('v1440.webm'))}`,
          mimeType: 'video/webm; codecs="vp9"',
          width: 2560,
          height: 1440,
          bitrate: 900000,
        },
        {
          itag: 140,
          url: media('a.m4a'),
          mimeType: 'audio/mp4; codecs="mp4a.40.2"',
          bitrate: 70000,
        },
      ],
    },
    videoDetails: { videoId: id, title, lengthSeconds: '3', author: 'Loopback' },
  };
}

/** A DASH manifest of the video page: two picture streams and one sound stream. */
function manifest(media) {
  const base = (name) => `<BaseURL>${media}/${name}</BaseURL>`;
  return `<?xml version="1.0" encoding="UTF-8"?>
<MPD xmlns="urn:mpeg:dash:schema:mpd:2011" type="static" mediaPresentationDuration="PT3S" minBufferTime="PT1S" profiles="urn:mpeg:dash:profile:isoff-on-demand:2011">
  <Period>
    <AdaptationSet mimeType="video/mp4" contentType="video">
      <Representation id="v360" codecs="avc1.64001e" width="640" height="360" bandwidth="60000">${base('v360.mp4')}</Representation>
      <Representation id="v180" codecs="avc1.64000d" width="320" height="180" bandwidth="40000">${base('v180.mp4')}</Representation>
    </AdaptationSet>
    <AdaptationSet mimeType="audio/mp4" contentType="audio">
      <Representation id="a" codecs="mp4a.40.2" audioSamplingRate="44100" bandwidth="70000">${base('a.m4a')}</Representation>
    </AdaptationSet>
  </Period>
</MPD>`;
}

/** Another site's page with one video on it. */
function videoPage(title, thumbnail, video) {
  const ld = {
    '@context': 'https://schema.org',
    '@type': 'VideoObject',
    name: title,
    description: 'A clip on a page of its own',
    thumbnailUrl: thumbnail,
    uploadDate: '2024-01-01',
    duration: 'PT3S',
    contentUrl: video,
  };
  return `<!doctype html><html><head><title>${title}</title>
<script type="application/ld+json">${JSON.stringify(ld)}</script></head>
<body><p>${title}</p></body></html>`;
}

export class VideoSites {
  /**
   * Videos of the platform, by id: title, and whether it is slow (its streams trickle, so a
   * download can be stopped), gone (its page is missing) or answered late (its player answer
   * waits until another video's answer has gone out).
   */
  static VIDEOS = {
    clipvideo01: { title: 'Loopback Clip / take 1' },
    slowvideo01: { title: 'Slow Clip', slow: true },
    gonevideo01: { title: 'Gone Clip', gone: true },
    oldanswer01: { title: 'Old Video', late: true },
    newanswer01: { title: 'New Video' },
  };

  static async start(folder, shareId) {
    const sites = new VideoSites(makeMedia(folder), shareId);
    await listenOnLoopback(sites);
    sites.host = new URL(sites.origin).host;
    return sites;
  }

  constructor(media, shareId) {
    this.media = media;
    this.shareId = shareId;
    /** Every request: method, path with query, and the body of a player request. */
    this.requests = [];
    this.unexpected = [];
    /** Player answers held back, sent once another answer has gone out. */
    this.held = [];
    /** Media of the other site's page that has gone since it was looked at. */
    this.gone = new Set();
    this.http = http.createServer((request, response) => {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => this.answer(request, body, response));
    });
  }

  answer(request, body, response) {
    const url = new URL(request.url, this.origin);
    this.requests.push({ method: request.method, path: request.url, body });
    const route = `${request.method} ${url.pathname}`;
    const video = VideoSites.VIDEOS[url.searchParams.get('v') ?? ''];

    if (route === 'POST /youtubei/v1/player') return this.player(request, body, response);
    if (route === 'GET /watch' && video !== undefined) {
      if (video.gone) return this.missing(response);
      const media = `${this.origin}/${video.slow ? 'slow' : 'media'}`;
      return this.send(response, 'application/dash+xml', manifest(media));
    }
    const embedded = /^\/embed\/([A-Za-z0-9_-]+)$/.exec(url.pathname);
    if (request.method === 'GET' && embedded && url.searchParams.get('si') === this.shareId) {
      return this.send(
        response,
        'text/html',
        '<!doctype html><body style="background:#000"></body>',
      );
    }
    const page = {
      '/clips/one': 'LD Clip',
      '/clips/slow': 'Slow Page Clip',
      '/clips/gone': 'Gone Page Clip',
    }[url.pathname];
    if (request.method === 'GET' && page !== undefined) {
      const media = {
        '/clips/one': 'clip.mp4',
        '/clips/slow': 'slow-clip.mp4',
        '/clips/gone': 'gone-clip.mp4',
      }[url.pathname];
      return this.send(
        response,
        'text/html',
        videoPage(page, `${this.origin}/thumb.jpg`, `${this.origin}/media/${media}`),
      );
    }
    if (route === 'GET /clips/nothing') {
      return this.send(
        response,
        'text/html',
        '<!doctype html><title>Words</title><p>No video here.</p>',
      );
    }
    if (route === 'GET /thumb.jpg')
      return this.send(response, 'image/jpeg', this.media['thumb.jpg']);
    const file = /^\/(media|slow)\/([\w.-]+)$/.exec(url.pathname);
    if (request.method === 'GET' && file) {
      const [, kind, name] = file;
      const real = { 'slow-clip.mp4': 'clip.mp4', 'gone-clip.mp4': 'clip.mp4' }[name] ?? name;
      const bytes = this.media[real];
      if (this.gone.has(name)) return this.missing(response);
      if (bytes !== undefined) {
        const slow = kind === 'slow' || name === 'slow-clip.mp4';
        return slow ? this.trickle(response, bytes) : this.send(response, 'video/mp4', bytes);
      }
    }
    this.unexpected.push(`${request.method} ${request.url}`);
    return this.missing(response);
  }

  missing(response) {
    response.writeHead(404, { 'content-type': 'text/plain' });
    response.end('not here');
  }

  player(request, body, response) {
    let id;
    try {
      const asked = JSON.parse(body);
      if (request.headers['content-type'] !== 'application/json' || !asked.context?.client) {
        throw new Error('not a player request');
      }
      id = asked.videoId;
    } catch {
      this.unexpected.push(`POST ${request.url} ${body}`);
      response.writeHead(400);
      response.end();
      return;
    }
    const video = VideoSites.VIDEOS[id];
    const send = () => {
      if (video === undefined) {
        const unknown = { playabilityStatus: { status: 'ERROR', reason: 'Video unavailable' } };
        this.send(response, 'application/json', JSON.stringify(unknown));
      } else {
        this.send(
          response,
          'application/json',
          JSON.stringify(playerAnswer(id, video.title, this.origin)),
        );
      }
      // An answer went out: the ones held back follow a moment later.
      if (video?.late !== true) {
        for (const release of this.held.splice(0)) setTimeout(release, 500);
      }
    };
    if (video?.late === true) {
      // Bounded: answered anyway after 20 s.
      const timer = setTimeout(send, 20_000);
      this.held.push(() => {
        clearTimeout(timer);
        send();
        this.lateAnswered = true;
      });
    } else {
      send();
    }
  }

  send(response, type, body) {
    response.writeHead(200, { 'content-type': type, 'content-length': Buffer.byteLength(body) });
    response.end(body);
  }

  /** Sends `bytes` half a kilobyte at a time, ten times a second, until done or dropped. */
  trickle(response, bytes) {
    response.writeHead(200, { 'content-type': 'video/mp4', 'content-length': bytes.length });
    let at = 0;
    const timer = setInterval(() => {
      if (at >= bytes.length || response.destroyed) {
        clearInterval(timer);
        response.end();
        return;
      }
      response.write(bytes.subarray(at, at + 512));
      at += 512;
    }, 100);
    response.on('close', () => clearInterval(timer));
  }

  /** The requests whose path starts with `prefix`. */
  requested(prefix) {
    return this.requests.filter((request) => request.path.startsWith(prefix));
  }

  async stop() {
    for (const release of this.held.splice(0)) release();
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}
