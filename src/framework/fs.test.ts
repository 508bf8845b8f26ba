import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  FileHandle,
  SeekMode,
  copyFile,
  exists,
  readFile,
  readTextFileLines,
  rename,
  stat,
  watch,
  watchImmediate,
  WRITE_PART,
  writeFile,
  writeTextFile,
  type WatchEvent,
} from './fs';
import { BaseDirectory } from './path';
import { installFakeBridge } from './testing/fakeBridge';

const everyByte = (): Uint8Array => Uint8Array.from({ length: 256 }, (_, i) => i);

// Buffer's compare: a byte-by-byte callback over the 16 MB cases takes seconds on a busy machine.
const sameBytes = (a: Uint8Array, b: Uint8Array): boolean =>
  Buffer.from(a.buffer, a.byteOffset, a.length).equals(b);

describe('bytes on the binary path', () => {
  it('reads a file as a Uint8Array of the raw answer', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:fs|read_file', () => everyByte());
    const bytes = await readFile('logs/app.log', { baseDir: BaseDirectory.AppLog });
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(sameBytes(bytes, everyByte())).toBe(true);
    expect(fw.calls[0]).toEqual({
      cmd: 'plugin:fs|read_file',
      args: { path: 'logs/app.log', options: { baseDir: 17 } },
      binary: true,
    });
  });

  it.each([
    ['an ArrayBuffer', everyByte().buffer as ArrayBuffer, everyByte()],
    // A view sends its own bytes only, never the rest of the buffer it looks into.
    ['a view into a larger buffer', everyByte().subarray(10, 13), Uint8Array.of(10, 11, 12)],
    ['nothing', new Uint8Array(), new Uint8Array()],
  ])('writes %s raw, with the options as given and no data argument', async (_case, data, sent) => {
    const fw = installFakeBridge();
    fw.handle('plugin:fs|write_file', () => null);
    await writeFile('/tmp/x.bin', data, { append: true, mode: 0o600 });
    expect(fw.calls[0]?.args).toEqual({
      path: '/tmp/x.bin',
      options: { append: true, mode: 0o600 },
    });
    expect(sameBytes(fw.calls[0]?.body ?? Uint8Array.of(1), sent)).toBe(true);
  });

  it('sends a large file in parts that the last one puts in place', async () => {
    const fw = installFakeBridge();
    const parts: { args: unknown; length: number }[] = [];
    const received: Uint8Array[] = [];
    fw.handle('plugin:fs|write_file', (args, body) => {
      parts.push({ args, length: body?.length ?? -1 });
      received.push(body ?? new Uint8Array());
      return args.more === true && args.rid === undefined ? 9 : null;
    });
    const size = 2 * WRITE_PART + 5;
    const data = new Uint8Array(size);
    for (let i = 0; i < size; i += 1) data[i] = (i * 31) % 251;
    await writeFile('/tmp/big.pdf', data, { createNew: true });
    expect(parts).toEqual([
      {
        args: { path: '/tmp/big.pdf', options: { createNew: true }, more: true },
        length: WRITE_PART,
      },
      { args: { rid: 9, more: true }, length: WRITE_PART },
      { args: { rid: 9, more: false }, length: 5 },
    ]);
    const joined = new Uint8Array(size);
    let at = 0;
    for (const part of received) {
      joined.set(part, at);
      at += part.length;
    }
    expect(sameBytes(joined, data)).toBe(true);

    // Exactly one part's worth goes in one call.
    await writeFile('/tmp/one.pdf', data.subarray(0, WRITE_PART));
    expect(parts.at(-1)).toEqual({ args: { path: '/tmp/one.pdf' }, length: WRITE_PART });
  });

  it('stops at the first part that fails, with its text', async () => {
    const fw = installFakeBridge();
    let calls = 0;
    fw.handle('plugin:fs|write_file', () => {
      calls += 1;
      if (calls === 2) throw 'failed to write /tmp/big.pdf: No space left on device';
      return 4;
    });
    await expect(writeFile('/tmp/big.pdf', new Uint8Array(3 * WRITE_PART))).rejects.toBe(
      'failed to write /tmp/big.pdf: No space left on device',
    );
    expect(calls).toBe(2);
  });

  it('rejects with the native text unchanged', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:fs|write_file', () => {
      throw 'failed to open /x: File exists';
    });
    fw.handle('plugin:fs|read_file', () => {
      throw 'forbidden path: /etc/shadow';
    });
    await expect(writeFile('/x', Uint8Array.of(1), { createNew: true })).rejects.toBe(
      'failed to open /x: File exists',
    );
    await expect(readFile('/etc/shadow')).rejects.toBe('forbidden path: /etc/shadow');
  });
});

describe('argument shapes', () => {
  it.each([
    [
      'writeTextFile',
      () => writeTextFile('a.txt', 'text', { baseDir: BaseDirectory.Temp, createNew: true }),
      'plugin:fs|write_text_file',
      { path: 'a.txt', data: 'text', options: { baseDir: 12, createNew: true } },
    ],
    [
      'copyFile',
      () => copyFile('a', 'b', { fromPathBaseDir: BaseDirectory.Home }),
      'plugin:fs|copy_file',
      { fromPath: 'a', toPath: 'b', options: { fromPathBaseDir: 21 } },
    ],
    [
      'rename',
      () => rename('/x/a', '/x/b'),
      'plugin:fs|rename',
      { oldPath: '/x/a', newPath: '/x/b' },
    ],
    ['exists', () => exists('/x/a'), 'plugin:fs|exists', { path: '/x/a' }],
  ])('%s', async (_name, run, cmd, args) => {
    const fw = installFakeBridge();
    fw.handle(cmd, () => null);
    await run();
    expect(fw.calls).toEqual([{ cmd, args }]);
  });

  it('passes a refusal on as the plain native text', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:fs|exists', () => {
      throw 'forbidden path: /home/u/.ssh/id';
    });
    await expect(exists('/home/u/.ssh/id')).rejects.toBe('forbidden path: /home/u/.ssh/id');
  });

  it('turns the times of stat into dates and keeps a missing one null', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:fs|stat', () => ({ size: 3, mtime: 1_700_000_000_123, birthtime: null }));
    const info = await stat('/x');
    expect(info.mtime).toEqual(new Date(1_700_000_000_123));
    expect(info.birthtime).toBeNull();
    expect(info.size).toBe(3);
  });
});

describe('lines of a text file', () => {
  const batches = (fw: ReturnType<typeof installFakeBridge>, replies: unknown[]): void => {
    fw.handle('plugin:fs|read_text_file_lines', () => 7);
    fw.handle('plugin:fs|read_text_file_lines_next', () => replies.shift());
    fw.handle('plugin:resources|close', () => null);
  };

  it('yields every line of every batch and leaves closing to the native side at the end', async () => {
    const fw = installFakeBridge();
    batches(fw, [
      { lines: ['a', 'b'], done: false },
      { lines: ['c'], done: true },
    ]);
    const seen: string[] = [];
    for await (const line of await readTextFileLines('/x')) seen.push(line);
    expect(seen).toEqual(['a', 'b', 'c']);
    expect(fw.calls.filter((c) => c.cmd === 'plugin:resources|close')).toEqual([]);
  });

  it('closes the reader when the loop stops early', async () => {
    const fw = installFakeBridge();
    batches(fw, [{ lines: ['a', 'b'], done: false }]);
    for await (const line of await readTextFileLines('/x')) {
      if (line === 'a') break;
    }
    expect(fw.calls.at(-1)).toEqual({ cmd: 'plugin:resources|close', args: { rid: 7 } });
  });
});

describe('open files', () => {
  it('reads into the buffer and reports the end as null', async () => {
    const fw = installFakeBridge();
    const answers = [Uint8Array.of(1, 2, 3), new Uint8Array()];
    fw.handle('plugin:fs|read', () => answers.shift());
    const file = new FileHandle(4);
    const buffer = new Uint8Array(8);
    await expect(file.read(buffer)).resolves.toBe(3);
    expect([...buffer.subarray(0, 4)]).toEqual([1, 2, 3, 0]);
    await expect(file.read(buffer)).resolves.toBeNull();
    expect(fw.calls[0]?.args).toEqual({ rid: 4, len: 8 });
  });

  it('seeks and writes with the handle id', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:fs|seek', () => 10);
    fw.handle('plugin:fs|write', () => 2);
    const file = new FileHandle(4);
    await expect(file.seek(-2, SeekMode.End)).resolves.toBe(10);
    await expect(file.write(Uint8Array.of(0xff, 0))).resolves.toBe(2);
    expect(fw.calls.map((c) => c.args)).toEqual([{ rid: 4, offset: -2, whence: 2 }, { rid: 4 }]);
    expect(fw.calls[1]?.body).toEqual(Uint8Array.of(0xff, 0));
  });
});

describe('watching', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('delivers the events of its own watch and ends it on unwatch', async () => {
    const fw = installFakeBridge();
    fw.handle('plugin:fs|watch', () => 5);
    fw.handle('plugin:fs|unwatch', () => null);
    const seen: WatchEvent[] = [];
    const unwatch = await watchImmediate('/x', (e) => seen.push(e), {
      recursive: true,
      delayMs: 10,
    });
    expect(fw.calls[0]?.args).toEqual({ paths: ['/x'], options: { recursive: true } });

    const created: WatchEvent = { type: 'create', paths: ['/x/a'] };
    fw.deliver('fs://watch/5', created);
    fw.deliver('fs://watch/6', { type: 'remove', paths: ['/y'] });
    expect(seen).toEqual([created]);

    await unwatch();
    expect(fw.listenerCount('fs://watch/5')).toBe(0);
    expect(fw.calls.at(-1)).toEqual({ cmd: 'plugin:fs|unwatch', args: { rid: 5 } });
  });

  it('collects a burst of events into one call after the quiet time', async () => {
    vi.useFakeTimers();
    const fw = installFakeBridge();
    fw.handle('plugin:fs|watch', () => 9);
    fw.handle('plugin:fs|unwatch', () => null);
    const calls: WatchEvent[][] = [];
    const unwatch = await watch(['/a', '/b'], (events) => calls.push(events), { delayMs: 100 });

    fw.deliver('fs://watch/9', { type: 'modify', paths: ['/a/1'] });
    vi.advanceTimersByTime(60);
    fw.deliver('fs://watch/9', { type: 'modify', paths: ['/a/2'] });
    vi.advanceTimersByTime(60);
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(40);
    expect(calls).toEqual([
      [
        { type: 'modify', paths: ['/a/1'] },
        { type: 'modify', paths: ['/a/2'] },
      ],
    ]);

    // Nothing pending is delivered after unwatch.
    fw.deliver('fs://watch/9', { type: 'remove', paths: ['/a/3'] });
    await unwatch();
    vi.advanceTimersByTime(1000);
    expect(calls).toHaveLength(1);
  });
});
