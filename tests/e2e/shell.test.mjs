// Starting tool programs and fetching addresses from the pages, through the real bridge and
// command gate: a stand-in program at the tool library's ffmpeg path prints the arguments it
// received, and leaves a marker line every time it starts.

import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { CountingServer } from './lib/fake_server.mjs';
import { IDENTIFIER, Profile, Running, testFixture } from './lib/program.mjs';

// Names a shell would read as syntax: each reaches the program as one unchanged argument.
const AWKWARD = [
  'with space',
  '"double" and \'single\'',
  '$HOME',
  'a;b',
  '`id`',
  '$(id)',
  'line\nnext',
  '--option',
  'ünïcödé',
];

describe('shell and http from the pages', () => {
  const profile = new Profile('shell');
  const marker = join(profile.root, 'started');
  const folder = join(profile.home, 'awkward');
  const inputs = AWKWARD.map((name) => join(folder, `${name}.mp4`));
  const output = join(folder, 'out $(id).mkv');
  // What ffmpeg is asked for: every input read as a plain file, and one output.
  const values = [...inputs.flatMap((input) => ['-i', input]), '-vf', 'scale=-2:720', '-y', output];
  const expected = [
    ...inputs.flatMap((input) => ['-protocol_whitelist', 'file', '-i', input]),
    '-vf',
    'scale=-2:720',
    '-y',
    output,
  ];
  let server;
  let app;

  before(async () => {
    const tool = join(profile.data, IDENTIFIER, 'lib', 'ffmpeg', 'ffmpeg');
    mkdirSync(dirname(tool), { recursive: true });
    copyFileSync(testFixture('argv_echo'), tool);
    mkdirSync(folder, { recursive: true });
    for (const input of inputs) writeFileSync(input, 'not really a video');
    server = await CountingServer.start();
    profile.writeInstallation({ endpoints: { event_collector: server.origin } });
    app = await Running.start(profile, { env: { ARGV_ECHO_MARKER: marker } });
    await app.openSplash();
  });
  after(async () => {
    await app?.stop();
    await server?.stop();
    profile.remove();
  });

  const startedAny = () => existsSync(marker);
  const forgetStarts = () => rmSync(marker, { force: true });

  test('execute hands every value to the program as one unchanged argument', async () => {
    const got = await app.invoke('tray', 'plugin:shell|execute', {
      program: 'exec-ffmpeg',
      args: values,
      options: {},
    });
    assert.ok(got.ok, JSON.stringify(got));
    assert.equal(got.ok.code, 0);
    assert.equal(got.ok.signal, null);
    assert.deepEqual(JSON.parse(got.ok.stdout), expected);
  });

  test('spawn streams the output to the page and ends with the exit status', async () => {
    const got = await app.executeAsync(
      'tray',
      `const [values, done] = arguments;
       const channel = 'e2e' + Math.random().toString(36).slice(2);
       const events = [];
       const off = window.__FW__.listen('shell://child/' + channel, (event) => {
         events.push(event);
         if (event.kind === 'terminated') { off(); done({ events }); }
       });
       window.__FW__
         .invoke('plugin:shell|spawn', { program: 'exec-ffmpeg', args: values, onEvent: channel })
         .then((pid) => events.push({ kind: 'pid', data: typeof pid }),
               (err) => { off(); done({ err }); });`,
      [values],
    );
    assert.ok(got.events, JSON.stringify(got));
    const stdout = got.events.filter((e) => e.kind === 'stdout').map((e) => e.data);
    assert.deepEqual(JSON.parse(stdout.join('')), expected);
    assert.deepEqual(got.events.at(-1).data, { code: 0, signal: null, stopped: null });
  });

  test('refused starts run no program', async () => {
    const cases = [
      {
        what: 'a window without shell grants',
        label: 'splash',
        command: 'plugin:shell|execute',
        args: { program: 'exec-gs', args: ['-v'] },
        err: 'Command plugin:shell|execute not allowed by ACL',
      },
      {
        what: 'a name the window holds no entry for',
        label: 'tray',
        command: 'plugin:shell|execute',
        args: { program: 'exec-zsh', args: ['-c', 'touch /tmp/x'] },
        err: 'program not allowed on the configured scope: exec-zsh',
      },
      {
        what: 'a value the rule of the command does not take',
        label: 'tray',
        command: 'plugin:shell|execute',
        args: { program: 'exec-ffmpeg', args: ['-f', 'data', '-i', inputs[0], output] },
        err: 'argument 0 of `exec-ffmpeg` is not one it takes',
      },
      {
        what: 'spawn of a name the window may only execute',
        label: 'tray',
        command: 'plugin:shell|spawn',
        args: { program: 'exec-zip', args: ['x.zip'], onEvent: 'e2e-refused' },
        err: 'program not allowed on the configured scope: exec-zip',
      },
      {
        what: 'a kill from a window that may not kill',
        label: 'tray',
        command: 'plugin:shell|kill',
        args: { pid: 1 },
        err: 'Command plugin:shell|kill not allowed by ACL',
      },
    ];
    forgetStarts();
    for (const { what, label, command, args, err } of cases) {
      const got = await app.invoke(label, command, args);
      assert.deepEqual(got, { err, type: 'string' }, what);
    }
    assert.equal(startedAny(), false);
  });

  test('no argument value reaches the log', async () => {
    const log = profile.readLog();
    assert.match(log, /exec-ffmpeg/);
    for (const value of ['with space', 'ünïcödé', '$(id)', 'a;b', folder]) {
      assert.equal(log.includes(value), false, value);
    }
  });

  test('fetch reaches only the event collector', async () => {
    // The pages' own start signal went to the collector already (the page's own request, not
    // the plugin's): only what follows counts.
    const earlier = server.requests.length;
    const refused = `${server.origin}/elsewhere`;
    const denied = await app.invoke('tray', 'plugin:http|fetch', {
      clientConfig: { method: 'GET', url: refused },
    });
    assert.deepEqual(denied, {
      err: `url not allowed on the configured scope: ${refused}`,
      type: 'string',
    });
    assert.equal(server.requests.length, earlier);

    const collector = `${server.origin}/app/vantorelEvent`;
    const made = await app.invoke('tray', 'plugin:http|fetch', {
      clientConfig: { method: 'POST', url: collector, headers: [], data: '{}' },
    });
    assert.equal(typeof made.ok, 'number', JSON.stringify(made));
    const head = await app.invoke('tray', 'plugin:http|fetch_send', { rid: made.ok });
    assert.equal(head.ok?.status, 200, JSON.stringify(head));
    const body = await app.invoke('tray', 'plugin:http|fetch_read_body', { rid: made.ok });
    assert.deepEqual(JSON.parse(Buffer.from(body.ok.base64, 'base64').toString()), {
      reached: '/app/vantorelEvent',
    });
    assert.deepEqual(
      server.requests.slice(earlier).map((r) => [r.method, r.url]),
      [['POST', '/app/vantorelEvent']],
    );

    const otherWindow = await app.invoke('splash', 'plugin:http|fetch', {
      clientConfig: { method: 'GET', url: collector },
    });
    assert.deepEqual(otherWindow, {
      err: 'Command plugin:http|fetch not allowed by ACL',
      type: 'string',
    });
  });
});
