// The two engine commands through the page bridge: decompress installs a tool archive below
// the tool library, run_bin starts programs from there through the process runner (the windows
// keep answering while a tool runs) with the arguments their rules allow, and neither accepts
// paths outside its folders.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  accessSync,
  constants,
  existsSync,
  mkdirSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { IDENTIFIER, Profile, programPath, Running } from './lib/program.mjs';

// Stands at the place of jpegoptim, so it takes jpegoptim's arguments: "--max=N" (N is its exit
// code) and a file whose text it echoes back; while a file of that name and ".hold" exists, it
// waits.
const TOOL = `#!/bin/sh
code=\${1#--max=}
while [ -e "$2.hold" ]; do sleep 0.05; done
text=$(cat "$2")
echo "out:$text"
echo "err:$text" >&2
exit "$code"
`;

describe('engine commands', () => {
  const profile = new Profile('engine');
  const library = join(profile.data, IDENTIFIER, 'lib');
  const archive = join(profile.tmp, 'jpegoptim.tar.gz');
  const program = join(library, 'jpegoptim', 'jpegoptim');
  let app;

  /** A file of the home folder holding `text`, which the tool echoes. */
  const textFile = (name, text) => {
    const path = join(profile.home, name);
    writeFileSync(path, text);
    return path;
  };

  before(async () => {
    const staging = join(profile.root, 'archive-src');
    mkdirSync(staging, { recursive: true });
    writeFileSync(join(staging, 'jpegoptim'), TOOL, { mode: 0o755 });
    execFileSync('tar', ['-czf', archive, '-C', staging, '.']);
    // decompress unpacks only archives the installation lists for their folder.
    const digest = createHash('sha256').update(readFileSync(archive)).digest('hex');
    profile.writeInstallation({ libraries: { digests: { jpegoptim: digest } } });
    app = await Running.start(profile);
  });
  after(async () => {
    await app?.stop();
    profile.remove();
  });

  test('decompress installs the archive below lib/ with its programs executable', async () => {
    const dst = join(library, 'jpegoptim');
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
    const ab = textFile('a b.txt', 'a b');
    assert.deepEqual(await app.invoke('tray', 'run_bin', { bin: program, args: ['--max=0', ab] }), {
      ok: ['out:a b\n', 'err:a b\n'],
    });
    const x = textFile('x.txt', 'x');
    assert.deepEqual(await app.invoke('tray', 'run_bin', { bin: program, args: ['--max=99', x] }), {
      err: 'Command failed with status: exit status: 99\nStderr: err:x\n',
      type: 'string',
    });
    // Only the arguments its rule lets through: the program never starts with others.
    const other = await app.invoke('tray', 'run_bin', { bin: program, args: ['--max=0', x, x] });
    assert.deepEqual(other, {
      err: 'Failed to execute process: argument 2 of `exec-jpegoptim` is not one it takes',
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
    const secret = 'private-argument-7f3a';
    const file = textFile(`${secret}.txt`, secret);
    writeFileSync(`${file}.hold`, '');
    await app.execute(
      'tray',
      `window.__engineRun = window.__FW__.invoke('run_bin', arguments[0])
         .then((ok) => ({ ok }), (err) => ({ err }));
       return true;`,
      [{ bin: program, args: ['--max=0', file] }],
    );
    // The tool is waiting for the hold to go: the bridge still answers other calls.
    assert.deepEqual(await app.invoke('tray', 'get_system_architecture'), { ok: 'x86_64' });
    rmSync(`${file}.hold`);
    const answer = await app.executeAsync(
      'tray',
      'window.__engineRun.then(arguments[arguments.length - 1])',
    );
    assert.deepEqual(answer, { ok: [`out:${secret}\n`, `err:${secret}\n`] });
    assert.equal(readFileSync(profile.logFile, 'utf8').includes(secret), false);
  });
});
