// The two engine commands through the page bridge: decompress installs a tool archive below
// the tool library, run_bin starts programs from there through the process runner (the windows
// keep answering while a tool runs), and neither accepts paths outside its folders.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { accessSync, constants, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { IDENTIFIER, Profile, programPath, Running } from './lib/program.mjs';

// $1: text echoed back; $2: exit code; $3: a file to wait for before answering.
const TOOL = `#!/bin/sh
if [ -n "$3" ]; then while [ ! -e "$3" ]; do sleep 0.05; done; fi
echo "out:$1"
echo "err:$1" >&2
exit "\${2:-0}"
`;

describe('engine commands', () => {
  const profile = new Profile('engine');
  const library = join(profile.data, IDENTIFIER, 'lib');
  const archive = join(profile.tmp, 'tool.tar.gz');
  const program = join(library, 'tool', 'bin', 'tool');
  let app;

  before(async () => {
    const staging = join(profile.root, 'archive-src');
    mkdirSync(join(staging, 'bin'), { recursive: true });
    writeFileSync(join(staging, 'bin', 'tool'), TOOL, { mode: 0o755 });
    execFileSync('tar', ['-czf', archive, '-C', staging, '.']);
    // decompress unpacks only archives the installation lists for their folder.
    const digest = createHash('sha256').update(readFileSync(archive)).digest('hex');
    profile.writeInstallation({ libraries: { digests: { tool: digest } } });
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('decompress installs the archive below lib/ with its programs executable', async () => {
    const dst = join(library, 'tool');
    assert.deepEqual(await app.invoke('tray', 'decompress', { source: archive, dst }), {
      ok: null,
    });
    accessSync(program, constants.X_OK);

    const refusals = [
      {
        args: { source: archive, dst: join(profile.home, 'tool') },
        err: `refused to unpack into ${join(profile.home, 'tool')}: only folders directly inside ${library} may be written`,
      },
      {
        args: { source: join(profile.tmp, 'missing.tar.gz'), dst },
        err: 'No such file or directory (os error 2)',
      },
    ];
    for (const { args, err } of refusals) {
      assert.deepEqual(await app.invoke('tray', 'decompress', args), { err, type: 'string' });
    }
    assert.equal(existsSync(join(profile.home, 'tool')), false);
  });

  test('run_bin answers both outputs, or the exact failure text', async () => {
    assert.deepEqual(await app.invoke('tray', 'run_bin', { bin: program, args: ['a b', '0'] }), {
      ok: ['out:a b\n', 'err:a b\n'],
    });
    assert.deepEqual(await app.invoke('tray', 'run_bin', { bin: program, args: ['x', '99'] }), {
      err: 'Command failed with status: exit status: 99\nStderr: err:x\n',
      type: 'string',
    });
    const refused = await app.invoke('tray', 'run_bin', { bin: '/bin/echo', args: ['hi'] });
    assert.equal(refused.type, 'string');
    assert.match(
      refused.err,
      /^Failed to execute process: refused: only programs inside .* may be started$/,
    );
  });

  test('run_bin starts none of the resource stand-ins, so none can start a program for a page', async () => {
    const marker = join(profile.tmp, 'started-by-a-page');
    const open = join(dirname(programPath()), 'bin', 'open');
    for (const bin of [open, join(dirname(programPath()), 'bin', 'pluginkit')]) {
      const refused = await app.invoke('tray', 'run_bin', {
        bin,
        args: ['-a', '/bin/sh', '-c', `touch '${marker}'`],
      });
      assert.equal(refused.type, 'string');
      assert.equal(
        refused.err,
        `Failed to execute process: refused: only programs inside ${library} may be started`,
      );
    }
    assert.equal(existsSync(marker), false);
  });

  test('windows keep answering while a tool runs, and its arguments stay out of the log', async () => {
    const release = join(profile.tmp, 'release-the-tool');
    const secret = 'private-argument-7f3a';
    await app.execute(
      'tray',
      `window.__engineRun = window.__FW__.invoke('run_bin', arguments[0])
         .then((ok) => ({ ok }), (err) => ({ err }));
       return true;`,
      [{ bin: program, args: [secret, '0', release] }],
    );
    // The tool is waiting for the release file: the bridge still answers other calls.
    assert.deepEqual(await app.invoke('tray', 'get_system_architecture'), { ok: 'x86_64' });
    writeFileSync(release, '');
    const answer = await app.executeAsync(
      'tray',
      'window.__engineRun.then(arguments[arguments.length - 1])',
    );
    assert.deepEqual(answer, { ok: [`out:${secret}\n`, `err:${secret}\n`] });
    assert.equal(readFileSync(profile.logFile, 'utf8').includes(secret), false);
  });
});
