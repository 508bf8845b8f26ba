// The two native commands that reach the network, called from a page against a loopback fake:
// a picture answered as a data address, and the video platform's information document.

import assert from 'node:assert/strict';
import http from 'node:http';
import { after, before, describe, test } from 'node:test';
import { Profile, Running } from './lib/program.mjs';

const PNG = Buffer.from(
  '89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489',
  'hex',
);

function playerAnswer(id, title) {
  return {
    playabilityStatus: { status: 'OK' },
    streamingData: {
      formats: [
        {
          itag: 18,
          url: 'https://media.example.test/18',
          mimeType: 'video/mp4; codecs="avc1.42001E, mp4a.40.2"',
          width: 640,
          height: 360,
          bitrate: 500000,
        },
      ],
      adaptiveFormats: [
        {
          itag: 137,
          url: 'https://media.example.test/137',
          mimeType: 'video/mp4; codecs="avc1.640028"',
          width: 1920,
          height: 1080,
          bitrate: 4400000,
        },
        {
          itag: 140,
          url: 'https://media.example.test/140',
          mimeType: 'audio/mp4; codecs="mp4a.40.2"',
          bitrate: 130000,
        },
      ],
    },
    videoDetails: { videoId: id, title, lengthSeconds: '212', author: 'Someone' },
  };
}

// The fake platform and picture host. A player request for "slow_video1" is held until the
// page, having received the other answer, asks for /release.
class FakePlatform {
  static async start() {
    const fake = new FakePlatform();
    await new Promise((resolve) => fake.http.listen(0, '127.0.0.1', resolve));
    fake.origin = `http://127.0.0.1:${fake.http.address().port}`;
    return fake;
  }

  constructor() {
    this.requests = [];
    this.held = [];
    this.http = http.createServer((request, response) => {
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => this.answer(request, body, response));
    });
  }

  answer(request, body, response) {
    this.requests.push({ method: request.method, url: request.url, body });
    if (request.url === '/youtubei/v1/player') {
      const id = JSON.parse(body).videoId;
      const send = () => {
        response.writeHead(200, { 'content-type': 'application/json' });
        if (id === 'unplayable1') {
          response.end(
            JSON.stringify({ playabilityStatus: { status: 'ERROR', reason: 'Video unavailable' } }),
          );
        } else {
          response.end(JSON.stringify(playerAnswer(id, `title of ${id}`)));
        }
      };
      if (id === 'slow_video1') {
        // Bounded: answered anyway after 20 s so a broken run cannot hang.
        const timer = setTimeout(send, 20000);
        this.held.push(() => {
          clearTimeout(timer);
          send();
        });
      } else {
        send();
      }
      return;
    }
    if (request.url === '/release') {
      for (const release of this.held.splice(0)) release();
      response.writeHead(204);
      response.end();
      return;
    }
    if (request.url === '/thumb.png') {
      response.writeHead(200, { 'content-type': 'image/png' });
      response.end(PNG);
      return;
    }
    if (request.url === '/to-file') {
      response.writeHead(302, { location: 'file:///etc/passwd' });
      response.end();
      return;
    }
    response.writeHead(404, { 'content-type': 'text/html' });
    response.end('<html>not here</html>');
  }

  async stop() {
    for (const release of this.held.splice(0)) release();
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}

describe('network commands', () => {
  const profile = new Profile('net-commands');
  let fake;
  let app;

  before(async () => {
    fake = await FakePlatform.start();
    profile.writeInstallation({ endpoints: { video_platform_info: fake.origin } });
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    await fake?.stop();
    profile.remove();
  });

  test('fetch_image_as_base64 answers any body as a PNG data address', async () => {
    const dataUrl = (bytes) => `data:image/png;base64,${Buffer.from(bytes).toString('base64')}`;
    assert.deepEqual(
      await app.invoke('tray', 'fetch_image_as_base64', { url: `${fake.origin}/thumb.png` }),
      {
        ok: dataUrl(PNG),
      },
    );
    // A 404 page is no failure: its body comes back encoded like a picture.
    assert.deepEqual(
      await app.invoke('tray', 'fetch_image_as_base64', { url: `${fake.origin}/nothing` }),
      {
        ok: dataUrl('<html>not here</html>'),
      },
    );
  });

  test('fetch_image_as_base64 fails with its fixed texts and speaks only http(s)', async () => {
    const cases = [
      { name: 'local file', url: 'file:///etc/passwd' },
      { name: 'redirect to a local file', url: `${fake.origin}/to-file` },
      { name: 'ftp', url: `ftp://127.0.0.1:${new URL(fake.origin).port}/x` },
      { name: 'no address', url: 'not an address' },
    ];
    for (const { name, url } of cases) {
      assert.deepEqual(
        await app.invoke('tray', 'fetch_image_as_base64', { url }),
        { err: 'Failed to fetch the image', type: 'string' },
        name,
      );
    }
    assert.deepEqual(await app.invoke('tray', 'fetch_image_as_base64', {}), {
      err: 'invalid args `url` for command `fetch_image_as_base64`: command fetch_image_as_base64 missing required key url',
      type: 'string',
    });
  });

  test('get_video_info answers the document as compact text, or the error alone', async () => {
    const got = await app.invoke('tray', 'get_video_info', {
      url: 'https://www.example.test/watch?v=dQw4w9WgXcQ&t=5',
    });
    assert.equal(typeof got.ok, 'string', JSON.stringify(got));
    const document = JSON.parse(got.ok);
    assert.equal(got.ok, JSON.stringify(document));
    assert.deepEqual(Object.keys(document), ['formats', 'video_details']);
    assert.equal(document.video_details.title, 'title of dQw4w9WgXcQ');
    assert.equal(document.video_details.lengthSeconds, '212');
    assert.deepEqual(
      document.formats.map((f) => [f.itag, f.height]),
      [
        [137, 1080],
        [18, 360],
        [140, null],
      ],
    );

    const before = fake.requests.length;
    assert.deepEqual(await app.invoke('tray', 'get_video_info', { url: '' }), {
      err: 'No video id could be read from the address',
      type: 'string',
    });
    assert.equal(fake.requests.length, before, 'no id: no request');
    assert.deepEqual(
      await app.invoke('tray', 'get_video_info', {
        url: 'https://example.test/watch?v=unplayable1',
      }),
      {
        err: 'Video unavailable',
        type: 'string',
      },
    );
    assert.deepEqual(await app.invoke('tray', 'get_video_info', { url: 7 }), {
      err: 'invalid args `url` for command `get_video_info`: invalid type: integer `7`, expected a string',
      type: 'string',
    });
  });

  test('two get_video_info calls in flight are both answered, in the order they finish', async () => {
    const order = await app.executeAsync(
      'tray',
      `const [origin, done] = arguments;
       const order = [];
       const info = (id) => window.__FW__.invoke('get_video_info', { url: 'https://example.test/watch?v=' + id });
       const slow = info('slow_video1').then((text) => order.push(JSON.parse(text).video_details.title));
       const fast = info('fast_video1').then((text) => {
         order.push(JSON.parse(text).video_details.title);
         // Only now may the platform answer the first call.
         return window.__FW__.invoke('fetch_image_as_base64', { url: origin + '/release' });
       });
       Promise.all([slow, fast]).then(() => done(order), (e) => done({ failed: String(e) }));`,
      [fake.origin],
    );
    assert.deepEqual(order, ['title of fast_video1', 'title of slow_video1']);
  });
});
