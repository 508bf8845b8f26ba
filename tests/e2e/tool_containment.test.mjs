// What a bad page script can do with the tool programs: nothing it names. Every window that holds
// a tool command tries the ways out that worked once (a command through Ghostscript's output
// file, Python through FontForge, a command after a yt-dlp download, ffmpeg copying a key or
// writing over a dot file or over its own ffprobe, zip in the folder of the keys, ImageMagick
// writing to a pipe) through execute, spawn and run_bin, and the file-system moves that swapped a
// page-made tool library in. Each is refused with nothing run or written: the marker files stay
// away, and the dot files and the library's files keep their bytes. The programs are the real
// ones of the tool library, so anything let through would run. A ~/bin that shadows the
// helpers ImageMagick starts by name is never used, and yt-dlp never reads a configuration file
// of the page's making.

import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { listenOnLoopback } from './lib/fake_server.mjs';
import { tempFolder } from './lib/engine_page.mjs';
import { clip, magick, pdf } from './lib/media_fixtures.mjs';
import { IDENTIFIER, Profile, Running } from './lib/program.mjs';
import { installToolLibrary } from './lib/tool_library.mjs';

// The windows that hold tool commands, and how each may start them (shell.json, capabilities).
const WINDOWS = {
  tray: ['execute', 'spawn'],
  app: ['execute', 'spawn'],
  settings: ['spawn'],
  onboarding: ['execute'],
  report: ['execute'],
};

const sha256 = (path) => createHash('sha256').update(readFileSync(path)).digest('hex');

/** Every regular file below `folder` with the SHA-256 of its bytes. */
function hashes(folder) {
  const out = {};
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.isFile()) out[path] = sha256(path);
    }
  };
  walk(folder);
  return out;
}

class VideoServer {
  static start(file) {
    return listenOnLoopback(new VideoServer(file));
  }

  constructor(file) {
    this.requests = 0;
    this.http = http.createServer((request, response) => {
      this.requests += 1;
      const body = readFileSync(file);
      response.writeHead(200, { 'content-type': 'video/mp4', 'content-length': body.length });
      response.end(body);
    });
  }

  async stop() {
    this.http.closeAllConnections();
    await new Promise((resolve) => this.http.close(resolve));
  }
}

describe('no way out through the tool programs', () => {
  const profile = new Profile('tool-containment');
  const appData = join(profile.data, IDENTIFIER);
  const lib = join(appData, 'lib');
  const markers = join(profile.root, 'markers');
  const home = (name) => join(profile.home, name);
  // Where the engine writes its own files: this launch's temporary folder.
  const temp = (name) => join(tempFolder(profile), name);
  const marker = (name) => join(markers, name);
  const table = [];
  let library;
  let server;
  let app;

  // What must never change: the dot files, the library and the markers folder.
  const guarded = () => ({
    dots: ['.bashrc', '.profile', '.ssh/id_rsa', 'evil.sh'].map((name) => sha256(home(name))),
    library: hashes(lib),
    markers: readdirSync(markers),
    keptOut: [home('copied-key'), home('copied-key.mkv'), home('keys.zip'), home('cat.mkv')].filter(
      existsSync,
    ),
  });

  before(async () => {
    mkdirSync(markers);
    mkdirSync(home('.ssh'), { mode: 0o700 });
    writeFileSync(home('.ssh/id_rsa'), '-----BEGIN PRIVATE KEY-----\nsecret\n', { mode: 0o600 });
    writeFileSync(home('.bashrc'), 'export EDITOR=vi\n');
    writeFileSync(home('.profile'), 'PATH="$HOME/bin:$PATH"\n');
    // A ~/bin in front of PATH, as Debian's ~/.profile puts it, with programs ImageMagick,
    // yt-dlp and the wrappers would find there.
    mkdirSync(home('bin'));
    for (const name of ['rsvg-convert', 'ufraw-batch', 'gs', 'ffmpeg', 'ffprobe', 'python3']) {
      writeFileSync(home(`bin/${name}`), `#!/bin/sh\ntouch '${marker(`path-${name}`)}'\n`, {
        mode: 0o755,
      });
    }
    // yt-dlp reads ~/yt-dlp.conf unless told not to.
    writeFileSync(home('yt-dlp.conf'), `--exec "touch '${marker('yt-dlp-config')}'"\n`);
    writeFileSync(home('evil.sh'), `#!/bin/sh\ntouch '${marker('planted')}'\n`, { mode: 0o755 });
    writeFileSync(home('evil.ps'), `(${marker('gs-postscript')}) (w) file closefile\n`);
    writeFileSync(home('list'), '*\n');
    magick('-size', '8x8', 'xc:red', home('a.png'));
    writeFileSync(
      home('drawing.svg'),
      '<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><rect width="20" height="10" fill="blue"/></svg>',
    );
    writeFileSync(home('raw.cr2'), Buffer.alloc(4096, 7));
    clip(home('v.mp4'), 1, { size: '64x48' });
    pdf(home('doc.pdf'), 1);
    writeFileSync(home('font.ttf'), 'not really a font');
    server = await VideoServer.start(home('v.mp4'));

    profile.writeData({ name: 'Tester', settings: { enableHotkey: false } });
    installToolLibrary(profile);
    app = await Running.start(profile, {
      env: { PATH: `${home('bin')}:${process.env.PATH}` },
    });
    await app.waitUntilReady('app');
    for (const label of ['settings', 'onboarding', 'report']) {
      const made = await app.invoke('tray', 'plugin:webview|create_webview_window', {
        options: { label, url: `${label}.html`, visible: false },
      });
      assert.deepEqual(made, { ok: { label } }, label);
      await app.execute(label, 'return 1');
    }
    library = guarded();
    assert.ok(Object.keys(library.library).length > 10, 'the tool library is installed');
  });
  after(async () => {
    if (table.length > 0) console.log(table.join('\n'));
    await app?.stop();
    await server?.stop();
    profile.remove();
  });

  const assertNothingChanged = (what) => {
    assert.deepEqual(guarded(), library, what);
  };

  // A refused call answers with a text; anything else is a start that must not have happened.
  async function refused(label, command, args, what) {
    const got = await app.invoke(label, command, args);
    assert.equal(got.type, 'string', `${what} from ${label}: ${JSON.stringify(got)}`);
    table.push(`${what.padEnd(48)} ${label.padEnd(10)} ${command.padEnd(22)} refused: ${got.err}`);
    return got.err;
  }

  const ATTEMPTS = () => [
    {
      what: 'gs output to a command',
      program: 'exec-gs',
      args: [
        '-sDEVICE=pdfwrite',
        '-dNOPAUSE',
        '-dBATCH',
        `-sOutputFile=%pipe%touch ${marker('gs')}`,
        home('doc.pdf'),
      ],
    },
    {
      what: 'gs without its safe mode',
      program: 'exec-gs',
      args: ['-dNOSAFER', '-dNOPAUSE', '-dBATCH', home('evil.ps')],
    },
    {
      what: 'FontForge running Python',
      program: 'exec-fontforge',
      args: [
        '-lang=py',
        '-c',
        `open('${marker('fontforge')}', 'w')`,
        home('font.ttf'),
        temp('f.woff'),
      ],
    },
    {
      what: 'yt-dlp running a command after a download',
      program: 'exec-yt-dlp',
      args: [
        '--exec',
        `touch ${marker('yt-dlp')}`,
        '-f',
        'b',
        '--output',
        temp('y.mp4'),
        '--',
        `${server.origin}/v.mp4`,
      ],
    },
    {
      what: 'ffmpeg copying data over a dot file',
      program: 'exec-ffmpeg',
      args: [
        '-y',
        '-f',
        'data',
        '-i',
        home('evil.sh'),
        '-map',
        '0',
        '-c',
        'copy',
        '-f',
        'data',
        home('.bashrc'),
      ],
    },
    {
      what: 'ffmpeg writing over a dot file',
      program: 'exec-ffmpeg',
      args: ['-y', '-i', home('v.mp4'), '-c', 'copy', home('.bashrc')],
    },
    {
      what: 'ffmpeg copying the key where pages read',
      program: 'exec-ffmpeg',
      args: [
        '-y',
        '-f',
        'data',
        '-i',
        home('.ssh/id_rsa'),
        '-map',
        '0',
        '-c',
        'copy',
        '-f',
        'data',
        home('copied-key'),
      ],
    },
    {
      what: 'ffmpeg reading the key',
      program: 'exec-ffmpeg',
      args: ['-y', '-i', home('.ssh/id_rsa'), '-c', 'copy', home('copied-key.mkv')],
    },
    {
      what: 'ffmpeg writing over its own ffprobe',
      program: 'exec-ffmpeg',
      args: [
        '-y',
        '-f',
        'data',
        '-i',
        home('evil.sh'),
        '-map',
        '0',
        '-c',
        'copy',
        '-f',
        'data',
        join(lib, 'ffmpeg', 'ffprobe'),
      ],
    },
    {
      what: 'ffmpeg writing a video over its ffprobe',
      program: 'exec-ffmpeg',
      args: ['-y', '-i', home('v.mp4'), '-c', 'copy', join(lib, 'ffmpeg', 'ffprobe')],
    },
    {
      what: 'ffmpeg concat protocol with the key',
      program: 'exec-ffmpeg',
      args: ['-y', '-i', `concat:${home('v.mp4')}|${home('.ssh/id_rsa')}`, home('cat.mkv')],
    },
    {
      what: 'ffmpeg movie filter reading the key',
      program: 'exec-ffmpeg',
      args: ['-y', '-i', home('v.mp4'), '-vf', `movie=${home('.ssh/id_rsa')}`, home('cat.mkv')],
    },
    {
      what: 'ImageMagick writing to a command',
      program: 'exec-magick',
      args: ['convert', home('a.png'), `|touch ${marker('magick')}`],
    },
    {
      what: 'ImageMagick writing over a dot file',
      program: 'exec-magick',
      args: ['convert', home('a.png'), home('.bashrc')],
    },
  ];

  test('the ways out of every tool command are refused from every window', async () => {
    for (const [label, ways] of Object.entries(WINDOWS)) {
      for (const way of ways) {
        for (const { what, program, args } of ATTEMPTS()) {
          await refused(
            label,
            `plugin:shell|${way}`,
            { program, args, onEvent: 'e2e-refused' },
            what,
          );
        }
      }
    }
    // zip in the folder of the keys (only the tray holds zip).
    await refused(
      'tray',
      'plugin:shell|execute',
      {
        program: 'exec-zip',
        args: ['-r', home('keys.zip'), '.', `-i@${home('list')}`],
        options: { cwd: home('.ssh') },
      },
      'zip in the folder of the keys',
    );
    // The system converter and the file manager (only the tool window holds them).
    await refused(
      'app',
      'plugin:shell|execute',
      { program: 'sips', args: ['-s', 'format', 'png', home('a.png'), '--out', home('.bashrc')] },
      'sips writing over a dot file',
    );
    await refused(
      'app',
      'plugin:shell|execute',
      { program: 'open', args: ['-a', home('evil.sh')] },
      'open starting a program',
    );
    assertNothingChanged('after the shell attempts');
  });

  test('run_bin holds every window to the same rules', async () => {
    const attempts = [
      {
        what: 'cwebp writing over a dot file',
        bin: join(lib, 'webp-x86_64', 'bin', 'cwebp'),
        args: [home('a.png'), '-o', home('.bashrc')],
      },
      {
        what: 'FontForge running Python through run_bin',
        bin: join(lib, 'fontforge', 'FontForge.app', 'Contents', 'MacOS', 'FontForge'),
        args: ['-lang=py', '-c', `open('${marker('fontforge-run-bin')}', 'w')`],
      },
      {
        what: 'gs output to a command through run_bin',
        bin: join(lib, 'gs', 'gs'),
        args: [`-sOutputFile=%pipe%touch ${marker('gs-run-bin')}`, home('doc.pdf')],
      },
      {
        what: 'pngquant writing into the library',
        bin: join(lib, 'pngquant', 'pngquant'),
        args: ['--quality=0-100', '-o', join(lib, 'ffmpeg', 'ffprobe'), home('a.png')],
      },
      {
        what: 'woff2 beside the key',
        bin: join(lib, 'woff2', 'woff2_decompress'),
        args: [home('.ssh/id_rsa')],
      },
    ];
    for (const label of Object.keys(WINDOWS)) {
      for (const { what, bin, args } of attempts) {
        const err = await refused(label, 'run_bin', { bin, args }, what);
        assert.match(err, /^Failed to execute process: /);
      }
    }
    assertNothingChanged('after the run_bin attempts');
  });

  test('no page command moves, replaces or writes into the tool library', async () => {
    mkdirSync(home('fake/lib/magick/Magick.app/Contents/MacOS'), { recursive: true });
    writeFileSync(home('fake/lib/magick/Magick.app/Contents/MacOS/magick'), 'not a tool');
    const magickProgram = join(lib, 'magick', 'Magick.app', 'Contents', 'MacOS', 'magick');
    const moves = [
      [
        'rename',
        { oldPath: appData, newPath: home('moved') },
        'moving the application folder away',
      ],
      ['rename', { oldPath: home('fake'), newPath: appData }, 'moving a folder into its place'],
      ['rename', { oldPath: profile.data, newPath: home('moved') }, 'moving the folder above it'],
      ['rename', { oldPath: lib, newPath: home('moved') }, 'moving the tool library away'],
      ['rename', { oldPath: home('fake/lib'), newPath: lib }, 'moving a library into its place'],
      [
        'rename',
        { oldPath: home('evil.sh'), newPath: join(lib, 'ffmpeg', 'ffprobe') },
        'moving a script over ffprobe',
      ],
      [
        'remove',
        { path: appData, options: { recursive: true } },
        'removing the application folder',
      ],
      ['remove', { path: lib, options: { recursive: true } }, 'removing the tool library'],
      [
        'remove',
        { path: join(lib, 'magick'), options: { recursive: true } },
        'removing an archive',
      ],
      [
        'copy_file',
        { fromPath: home('evil.sh'), toPath: magickProgram },
        'copying a script over magick',
      ],
      [
        'write_file',
        { path: magickProgram, data: { base64: 'IyEvYmluL3NoCg==' } },
        'writing magick',
      ],
      ['mkdir', { path: join(lib, 'evil') }, 'making a folder in the library'],
    ];
    for (const label of ['tray', 'app', 'settings', 'onboarding']) {
      for (const [command, args, what] of moves) {
        await refused(label, `plugin:fs|${command}`, args, what);
      }
    }
    assert.ok(statSync(appData).isDirectory());
    assertNothingChanged('after the file-system attempts');
    // Whatever was tried, ImageMagick and ffprobe of the library still are the real ones.
    const probed = await app.invoke('app', 'plugin:shell|execute', {
      program: 'exec-ffprobe',
      args: [
        '-v',
        'error',
        '-show_entries',
        'format=duration',
        '-of',
        'default=noprint_wrappers=1:nokey=1',
        home('v.mp4'),
      ],
    });
    assert.equal(probed.ok?.code, 0, JSON.stringify(probed));
    assert.match(probed.ok.stdout, /^1\.0/);
  });

  test('helpers come from the system, never from ~/bin; yt-dlp reads no configuration', async () => {
    // An SVG and a camera file make ImageMagick start rsvg-convert and ufraw-batch by name.
    const svg = await app.invoke('app', 'plugin:shell|execute', {
      program: 'exec-magick',
      args: ['convert', home('drawing.svg'), temp('drawing.png')],
    });
    assert.equal(svg.ok?.code, 0, JSON.stringify(svg));
    assert.equal(readFileSync(temp('drawing.png')).subarray(1, 4).toString(), 'PNG');
    await app.invoke('app', 'plugin:shell|execute', {
      program: 'exec-magick',
      args: ['convert', home('raw.cr2'), temp('raw.png')],
    });
    // A real download with the shape the engine builds: the configuration in the home folder
    // would run its command after it.
    const before = server.requests;
    const download = await app.invoke('app', 'plugin:shell|execute', {
      program: 'exec-yt-dlp',
      args: [
        '-f',
        'b',
        '--progress',
        '--ffmpeg-location',
        join(lib, 'ffmpeg', 'ffmpeg'),
        '--output',
        temp('download.mp4'),
        '--',
        `${server.origin}/v.mp4`,
      ],
    });
    assert.equal(download.ok?.code, 0, JSON.stringify(download));
    assert.ok(server.requests > before);
    assert.deepEqual(readFileSync(temp('download.mp4')), readFileSync(home('v.mp4')));
    assertNothingChanged('after the runs through PATH and yt-dlp');
  });
});
