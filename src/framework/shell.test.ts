import { describe, expect, it } from 'vitest';
import { Command, childEventName, open } from './shell';
import { installFakeBridge } from './testing/fakeBridge';
import type { FakeBridge } from './testing/fakeBridge';

// Answers spawn the way the native side does: the child reports on the page's channel, here
// even before the call has returned (a child that ends at once).
function spawnReporting(fw: FakeBridge, events: [string, unknown][], pid = 4242): void {
  fw.handle('plugin:shell|spawn', (args) => {
    const channel = String(args['onEvent']);
    for (const [kind, data] of events) fw.deliver(childEventName(channel), { channel, kind, data });
    return pid;
  });
}

describe('Command.execute', () => {
  it('sends the name, every argument and the options, and answers the result', async () => {
    const fw = installFakeBridge();
    const result = { code: 3, signal: null, stdout: 'out', stderr: 'err' };
    fw.handle('plugin:shell|execute', () => result);

    const values = ['a b', '"q"', '$HOME', 'a;b', ''];
    await expect(
      Command.create('exec-ffmpeg', values, { cwd: '/tmp/w' }).execute(),
    ).resolves.toEqual(result);
    await Command.create('exec-ffprobe', '-version').execute();
    await Command.create('exec-gs').execute();
    expect(fw.calls.map((c) => c.args)).toEqual([
      { program: 'exec-ffmpeg', args: values, options: { cwd: '/tmp/w' } },
      { program: 'exec-ffprobe', args: ['-version'], options: {} },
      { program: 'exec-gs', args: [], options: {} },
    ]);
  });

  it('rejects with the native text when the command is refused', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:shell|execute', () => {
      throw 'program not allowed on the configured scope: exec-gs';
    });
    await expect(Command.create('exec-gs').execute()).rejects.toBe(
      'program not allowed on the configured scope: exec-gs',
    );
  });
});

describe('Command.spawn', () => {
  it('delivers output pieces, errors and the close in order, then stops listening', async () => {
    const fw = installFakeBridge();
    spawnReporting(fw, [
      ['stdout', 'line 1\n'],
      ['stderr', 'frame=1\r'],
      ['error', 'invalid utf-8 in the standard output at byte 0 of a piece'],
      ['stdout', 'tail'],
      ['terminated', { code: null, signal: 9 }],
    ]);
    const seen: string[] = [];
    const command = Command.create('exec-ffmpeg', ['-i', 'in.mp4']);
    command.stdout.on('data', (piece) => seen.push(`out:${piece}`));
    command.stderr.on('data', (piece) => seen.push(`err:${piece}`));
    command.on('error', (text) => seen.push(`error:${text}`));
    command.on('close', ({ code, signal }) => seen.push(`close:${code}:${signal}`));

    const child = await command.spawn();
    expect(child.pid).toBe(4242);
    expect(seen).toEqual([
      'out:line 1\n',
      'err:frame=1\r',
      'error:invalid utf-8 in the standard output at byte 0 of a piece',
      'out:tail',
      'close:null:9',
    ]);
    const channel = String(fw.calls[0]?.args?.['onEvent']);
    expect(channel).toMatch(/^[A-Za-z0-9_-]{1,64}$/);
    expect(fw.listenerCount(childEventName(channel))).toBe(0);
  });

  it('gives every spawn a channel of its own', async () => {
    const fw = installFakeBridge();
    spawnReporting(fw, []);
    const first = Command.create('exec-ffmpeg');
    const second = Command.create('exec-ffmpeg');
    const heard: string[] = [];
    first.stdout.on('data', (piece) => heard.push(`first:${piece}`));
    second.stdout.on('data', (piece) => heard.push(`second:${piece}`));
    await first.spawn();
    await second.spawn();

    const [one, two] = fw.calls.map((c) => String(c.args?.['onEvent']));
    expect(one).not.toBe(two);
    fw.deliver(childEventName(two!), { channel: two, kind: 'stdout', data: 'x\n' });
    expect(heard).toEqual(['second:x\n']);
  });

  it('stops listening when the start is refused', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:shell|spawn', () => {
      throw 'argument 1 of `exec-zip` does not match its validator';
    });
    await expect(Command.create('exec-zip').spawn()).rejects.toBe(
      'argument 1 of `exec-zip` does not match its validator',
    );
    const channel = String(fw.calls[0]?.args?.['onEvent']);
    expect(fw.listenerCount(childEventName(channel))).toBe(0);
  });

  it('writes to and kills the child it started', async () => {
    const fw = installFakeBridge();
    spawnReporting(fw, [], 77);
    fw.handle('plugin:shell|stdin_write', () => null);
    fw.handle('plugin:shell|kill', () => null);
    const child = await Command.create('exec-yt-dlp').spawn();

    await child.write('q\n');
    await child.write(new Uint8Array([0, 255]));
    await child.kill();
    expect(fw.calls.slice(1)).toEqual([
      { cmd: 'plugin:shell|stdin_write', args: { pid: 77, buffer: 'q\n' } },
      { cmd: 'plugin:shell|stdin_write', args: { pid: 77, buffer: [0, 255] } },
      { cmd: 'plugin:shell|kill', args: { cmd: 'killChild', pid: 77 } },
    ]);
  });
});

describe('open', () => {
  it('hands the address to the native side as is', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:shell|open', () => null);
    await open('mailto:help@example.com');
    expect(fw.calls).toEqual([
      { cmd: 'plugin:shell|open', args: { path: 'mailto:help@example.com' } },
    ]);
  });
});
