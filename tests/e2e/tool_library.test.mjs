// The tool library end to end: the tool window's page installs the tool archives the build made from
// Debian's programs, from the archives the installation ships (served under the page origin,
// no network) and from a loopback content server, with the log lines of every step; a
// failed download installs nothing; override replaces a folder whole; installs of one
// archive at the same moment fetch and unpack it once. Pages cannot write into the tool
// library, and decompress unpacks only the archives the installation lists.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import {
  accessSync,
  constants,
  existsSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  writeFileSync,
} from 'node:fs';
import http from 'node:http';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { listenOnLoopback } from './lib/fake_server.mjs';
import { installTree } from './lib/install_tree.mjs';
import { solidPng } from './lib/png.mjs';
import { IDENTIFIER, Profile, programPath, Running } from './lib/program.mjs';
import { waitFor } from './lib/wait.mjs';

const TEMP_DIRECTORY = 12; // BaseDirectory.Temp
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const shipped = () => join(dirname(programPath()), 'libraries');
const shippedDigests = () => JSON.parse(readFileSync(join(shipped(), 'digests.json'), 'utf8'));

// Every program of every archive, by archive name (the webp archive carries the architecture).
const PROGRAMS = {
  'webp-x86_64': ['bin/cwebp', 'bin/jpegtran'],
  magick: ['Magick.app/Contents/MacOS/magick', 'Magick.app/Contents/MacOS/rsvg-convert'],
  pngquant: ['pngquant'],
  jpegoptim: ['jpegoptim'],
  ffmpeg: ['ffmpeg', 'ffprobe'],
  'yt-dlp_macos': ['yt-dlp_macos'],
  scripts: ['kill-all.sh'],
  gs: ['gs'],
  xpdf: ['pdftoppm', 'pdftopng', 'pdftohtml'],
  woff2: ['woff2_decompress'],
  fontforge: ['FontForge.app/Contents/MacOS/FontForge'],
};

/** A started program whose tool window is up with the test harness of its page. */
async function startWithToolWindow(profile, options = {}) {
  // A stored name makes the start open the tool window.
  profile.writeData({ name: 'Tester', settings: { enableHotkey: false } });
  const app = await Running.start(profile, options);
  await app.waitUntilReady('app');
  await waitFor(() => app.execute('app', 'return Boolean(window.__vantorelEngine)'), {
    what: 'the test harness of the tool window',
  });
  return app;
}

/** downloadLib in the tool window's page: { ok: true } or { err: the rejection's text }. */
function install(app, name, override = false) {
  return app.executeAsync(
    'app',
    `const [name, override, done] = arguments;
     window.__vantorelEngine.library.downloadLib(name, override).then(
       () => done({ ok: true }),
       (e) => done({ err: e instanceof Error ? e.message : String(e) }));`,
    [name, override],
  );
}

/** The page's log records written since `offset` (a length of the log text). */
function pageMessages(profile, offset) {
  return profile
    .readLog()
    .slice(offset)
    .split('\n')
    .map((line) => line.match(/^\[[^\]]+\]\[[^\]]+\]\[webview[^\]]*\]\[(\w+)\] (.*)$/))
    .filter(Boolean)
    .map(([, level, message]) => `${level} ${message}`);
}

const THREE_LINES = (name) => [
  `INFO Checking if library lib/${name} exists...`,
  `INFO Library ${name} exists.`,
  `INFO Library ${name} already exists.`,
];

/** Common checks of one profile's tool library and temporary folder. */
class Library {
  constructor(profile, app) {
    this.profile = profile;
    this.app = app;
    this.root = join(profile.data, IDENTIFIER, 'lib');
  }

  folder(name) {
    return join(this.root, name);
  }

  assertInstalled(name) {
    for (const program of PROGRAMS[name])
      accessSync(join(this.folder(name), program), constants.X_OK);
  }

  async temporaryDownloads() {
    const temp = (
      await this.app.invoke('tray', 'plugin:path|resolve_directory', {
        directory: TEMP_DIRECTORY,
      })
    ).ok;
    return existsSync(temp) ? readdirSync(temp).filter((name) => name.endsWith('.tar.gz')) : [];
  }

  /** A failed install leaves no folder, no temporary file and no error but the rejection. */
  async assertNothingInstalled(name) {
    assert.equal(existsSync(this.folder(name)), false, `lib/${name} exists`);
    assert.deepEqual(await this.temporaryDownloads(), []);
  }
}

describe('tool library from the archives the installation ships', () => {
  const profile = new Profile('tool-library-shipped');
  const bogus = Buffer.from('not the archive the installation lists');
  let app;
  let library;

  before(async () => {
    // A copy of the program whose resource folder also ships an archive that does not match
    // its listed digest; the settings list one more archive that it does not ship at all.
    const program = installTree(profile);
    writeFileSync(join(dirname(program), 'libraries', 'bogus.tar.gz'), bogus);
    profile.writeInstallation({
      libraries: {
        digests: { bogus: sha256(Buffer.from('the real one')), unshipped: sha256(bogus) },
      },
    });
    app = await startWithToolWindow(profile, { program });
    library = new Library(profile, app);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('a fresh profile installs every archive with no network', async () => {
    const names = Object.keys(shippedDigests()).sort();
    assert.deepEqual(names, Object.keys(PROGRAMS).sort());
    for (const name of names) {
      assert.deepEqual(await install(app, name), { ok: true }, name);
      library.assertInstalled(name);
    }
    assert.deepEqual(await library.temporaryDownloads(), []);
    // The wrappers run Debian's programs.
    const cwebp = join(library.folder('webp-x86_64'), 'bin', 'cwebp');
    const picture = join(profile.home, 'dot.png');
    writeFileSync(picture, solidPng(4, 4, [200, 40, 40]));
    const webp = join(profile.home, 'dot.webp');
    const answer = await app.invoke('tray', 'run_bin', {
      bin: cwebp,
      args: [picture, '-short', '-o', webp],
    });
    assert.ok(answer.ok, JSON.stringify(answer));
    assert.equal(readFileSync(webp).subarray(8, 12).toString(), 'WEBP');
  });

  test('an installed archive gives three log lines and no request', async () => {
    // The program records every file it serves from its folders.
    const fetched = () =>
      profile
        .readLog()
        .split('\n')
        .filter((line) => line.endsWith('serving /libraries/magick.tar.gz')).length;
    if (!existsSync(library.folder('magick')))
      assert.deepEqual(await install(app, 'magick'), { ok: true });
    const requests = fetched();
    assert.ok(requests >= 1, 'the program does not record the archives it serves');
    const offset = profile.readLog().length;
    assert.deepEqual(await install(app, 'magick'), { ok: true });
    assert.deepEqual(pageMessages(profile, offset), THREE_LINES('magick'));
    assert.equal(fetched(), requests);
  });

  test('an archive that is not shipped, or not the one listed, installs nothing', async () => {
    assert.deepEqual(await install(app, 'unshipped'), {
      err: 'Failed to download library unshipped: the server answered 404',
    });
    await library.assertNothingInstalled('unshipped');
    assert.deepEqual(await install(app, 'bogus'), {
      err: 'Library bogus does not match its expected digest',
    });
    await library.assertNothingInstalled('bogus');
  });

  test('override re-installs the folder whole', async () => {
    if (!existsSync(library.folder('ffmpeg')))
      assert.deepEqual(await install(app, 'ffmpeg'), { ok: true });
    const stale = join(library.folder('ffmpeg'), 'stale');
    writeFileSync(stale, 'left from an earlier version');
    const offset = profile.readLog().length;
    assert.deepEqual(await install(app, 'ffmpeg', true), { ok: true });
    assert.equal(existsSync(stale), false);
    library.assertInstalled('ffmpeg');
    const messages = pageMessages(profile, offset);
    assert.deepEqual(messages.slice(0, 4), [
      'INFO Checking if library lib/ffmpeg exists...',
      'INFO Library ffmpeg exists.',
      'INFO Override is true. Removing library ffmpeg...',
      'INFO Downloading ffmpeg...',
    ]);
    assert.equal(messages.at(-1), 'INFO Extracted ffmpeg...');
  });

  test('pages cannot write into the tool library, but still see what it holds', async () => {
    if (!existsSync(library.folder('gs'))) assert.deepEqual(await install(app, 'gs'), { ok: true });
    const planted = join(library.folder('gs'), 'gs');
    const elsewhere = join(profile.home, 'elsewhere.txt');
    writeFileSync(elsewhere, 'x');
    const attempts = [
      ['plugin:fs|write_text_file', { path: planted, data: '#!/bin/sh\necho owned\n' }],
      ['plugin:fs|write_file', { path: join(library.root, 'new', 'x'), data: { base64: 'eA==' } }],
      ['plugin:fs|mkdir', { path: join(library.root, 'planted'), options: { recursive: true } }],
      ['plugin:fs|remove', { path: library.folder('gs'), options: { recursive: true } }],
      ['plugin:fs|rename', { oldPath: elsewhere, newPath: join(library.folder('gs'), 'gs') }],
      ['plugin:fs|copy_file', { fromPath: elsewhere, toPath: planted }],
      ['plugin:fs|open', { path: planted, options: { write: true } }],
      ['plugin:fs|truncate', { path: planted }],
    ];
    for (const [command, args] of attempts) {
      const answer = await app.invoke('tray', command, args);
      assert.equal(answer.type, 'string', `${command} was not refused`);
      assert.match(answer.err, /^forbidden path: /, command);
    }
    assert.equal(readFileSync(planted, 'utf8'), '#!/bin/sh\nexec /usr/bin/gs "$@"\n');
    assert.deepEqual(await app.invoke('tray', 'plugin:fs|exists', { path: planted }), { ok: true });
  });

  test('decompress unpacks only the archives the installation lists', async () => {
    const staging = join(profile.root, 'planted');
    mkdirSync(join(staging, 'bin'), { recursive: true });
    writeFileSync(join(staging, 'bin', 'cwebp'), '#!/bin/sh\necho planted\n', { mode: 0o755 });
    const planted = join(profile.tmp, 'planted.tar.gz');
    execFileSync('tar', ['-czf', planted, '-C', staging, '.']);
    const fifo = join(profile.tmp, 'archive.fifo');
    execFileSync('mkfifo', [fifo]);
    const webp = library.folder('webp-x86_64');
    const cases = [
      [
        { source: planted, dst: webp },
        `refused to unpack ${planted}: it is not the archive the installation lists for webp-x86_64`,
      ],
      [
        { source: planted, dst: library.folder('evil') },
        `refused to unpack into ${library.folder('evil')}: the installation lists no digest for the archive evil`,
      ],
      [
        { source: planted, dst: join(webp, 'bin') },
        `refused to unpack into ${join(webp, 'bin')}: only folders directly inside ${library.root} may be written`,
      ],
      [{ source: fifo, dst: webp }, `cannot read the archive ${fifo}: it is not a regular file`],
    ];
    for (const [args, err] of cases) {
      assert.deepEqual(await app.invoke('tray', 'decompress', args), { err, type: 'string' });
    }
    assert.equal(existsSync(library.folder('evil')), false);
    if (existsSync(webp)) {
      assert.doesNotMatch(readFileSync(join(webp, 'bin', 'cwebp'), 'utf8'), /planted/);
    }
  });
});

/**
 * The content server of a deployment on loopback: serves the archives the build made under
 * /libraries/, counts the requests per path, and can answer one archive with a status, other
 * bytes, or after a pause.
 */
class ContentServer {
  static start() {
    return listenOnLoopback(new ContentServer());
  }

  constructor() {
    this.counts = new Map();
    this.statuses = new Map();
    this.bodies = new Map();
    this.delays = new Map();
    this.http = http.createServer(async (request, response) => {
      const path = request.url.split('?')[0];
      this.counts.set(path, (this.counts.get(path) ?? 0) + 1);
      const name = path.match(/^\/libraries\/([\w.-]+)\.tar\.gz$/)?.[1];
      await new Promise((resolve) => setTimeout(resolve, this.delays.get(name) ?? 0));
      const file = name && join(shipped(), `${name}.tar.gz`);
      const body = this.bodies.get(name) ?? (file && existsSync(file) ? readFileSync(file) : null);
      const status = this.statuses.get(name) ?? (body ? 200 : 404);
      response.writeHead(status, {
        'access-control-allow-origin': '*',
        'content-type': 'application/gzip',
      });
      response.end(status === 200 ? body : 'not here');
    });
  }

  requests(name) {
    return this.counts.get(`/libraries/${name}.tar.gz`) ?? 0;
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}

describe('tool library from a loopback content server', () => {
  const profile = new Profile('tool-library-server');
  let server;
  let app;
  let library;

  before(async () => {
    server = await ContentServer.start();
    profile.writeInstallation({ endpoints: { content_server: server.origin } });
    app = await startWithToolWindow(profile);
    library = new Library(profile, app);
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    profile.remove();
  });

  test('a first install fetches once; an installed archive gives three lines and no request', async () => {
    assert.deepEqual(await install(app, 'pngquant'), { ok: true });
    library.assertInstalled('pngquant');
    assert.equal(server.requests('pngquant'), 1);
    const offset = profile.readLog().length;
    assert.deepEqual(await install(app, 'pngquant'), { ok: true });
    assert.deepEqual(pageMessages(profile, offset), THREE_LINES('pngquant'));
    assert.equal(server.requests('pngquant'), 1);
  });

  test('a 404 and a wrong digest install nothing and reject with their texts', async () => {
    server.statuses.set('jpegoptim', 404);
    assert.deepEqual(await install(app, 'jpegoptim'), {
      err: 'Failed to download library jpegoptim: the server answered 404',
    });
    await library.assertNothingInstalled('jpegoptim');
    server.statuses.delete('jpegoptim');

    server.bodies.set('woff2', readFileSync(join(shipped(), 'gs.tar.gz')));
    assert.deepEqual(await install(app, 'woff2'), {
      err: 'Library woff2 does not match its expected digest',
    });
    await library.assertNothingInstalled('woff2');
    assert.equal(server.requests('woff2'), 1);
  });

  test('override fetches again and replaces the folder whole', async () => {
    assert.deepEqual(await install(app, 'scripts'), { ok: true });
    const stale = join(library.folder('scripts'), 'stale.sh');
    writeFileSync(stale, 'left from an earlier version');
    assert.deepEqual(await install(app, 'scripts', true), { ok: true });
    assert.equal(server.requests('scripts'), 2);
    assert.equal(existsSync(stale), false);
    library.assertInstalled('scripts');
  });

  test('installs of one archive at the same moment fetch and unpack it once', async () => {
    server.delays.set('xpdf', 300);
    const offset = profile.readLog().length;
    const answers = await app.executeAsync(
      'app',
      `const done = arguments[arguments.length - 1];
       const { downloadLib } = window.__vantorelEngine.library;
       Promise.allSettled([downloadLib('xpdf'), downloadLib('xpdf'), downloadLib('xpdf', true)])
         .then((all) => done(all.map((one) => one.status)));`,
    );
    assert.deepEqual(answers, ['fulfilled', 'fulfilled', 'fulfilled']);
    assert.equal(server.requests('xpdf'), 1);
    const unpacks = pageMessages(profile, offset).filter((m) => m === 'INFO Decompressing xpdf...');
    assert.equal(unpacks.length, 1);
    library.assertInstalled('xpdf');
  });
});
