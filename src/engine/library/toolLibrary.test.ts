import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram } from '../../common/testServices';
import { BaseDirectory } from '../../framework';

const DATA = '/home/ann/.local/share/com.app.vantorel';
const TEMP = '/tmp/vantorel-1000';
const SERVER = 'https://tools.example/libraries';
const ARCHIVE = 'archive bytes of ffmpeg';
const sha256 = async (text: string) =>
  Array.from(
    new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text))),
    (byte) => byte.toString(16).padStart(2, '0'),
  ).join('');
const ARCHIVE_DIGEST = await sha256(ARCHIVE);
const OTHER_DIGEST = await sha256('other bytes');

interface Options {
  /** Archive folders present in lib/ at the start. */
  readonly installed?: readonly string[];
  /** Answers of the tool server by archive name (a status, or the body of a 200). */
  readonly served?: Record<string, number | string>;
  readonly digests?: Record<string, string>;
  readonly decompressFailure?: string;
}

/**
 * The tool window's page with a fake program behind it: a disk of paths (folders in lib/ and
 * files), a tool server answering fetch, and decompress, which puts the folder in place.
 */
async function setUp(options: Options = {}) {
  const {
    installed = [],
    served = { ffmpeg: ARCHIVE },
    digests = { ffmpeg: ARCHIVE_DIGEST },
    decompressFailure,
  } = options;
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.stubGlobal('__FW_PAGE_SETTINGS__', { LIBRARY_CDN: SERVER, LIBRARY_DIGESTS: digests });
  const requests: string[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (address: string) => {
      requests.push(address);
      // Let concurrent callers meet while the download is under way.
      await new Promise((resolve) => setTimeout(resolve, 5));
      const name = address.slice(SERVER.length + 1, -'.tar.gz'.length);
      const answer = served[name] ?? 404;
      return typeof answer === 'number'
        ? new Response('missing', { status: answer })
        : new Response(answer, { status: 200 });
    }),
  );

  const program = installFakeProgram({}, 'app');
  const { fw } = program;
  const disk = new Map<string, Uint8Array | 'folder'>();
  for (const name of installed) disk.set(`${DATA}/lib/${name}`, 'folder');
  const unpacked: [string, string][] = [];
  fw.handle('get_system_architecture', () => 'x86_64');
  fw.handle('plugin:path|resolve_directory', ({ directory }) =>
    directory === BaseDirectory.AppData ? DATA : TEMP,
  );
  fw.handle('plugin:fs|exists', (args) => disk.has(String(args.path)));
  fw.handle('plugin:fs|write_file', (args, body) => {
    disk.set(String(args.path), body ?? new Uint8Array());
    return null;
  });
  fw.handle('plugin:fs|remove', (args) => void disk.delete(String(args.path)));
  fw.handle('decompress', ({ source, dst }) => {
    unpacked.push([String(source), String(dst)]);
    if (decompressFailure !== undefined) throw decompressFailure;
    disk.set(String(dst), 'folder');
    return null;
  });
  const library = await import('./toolLibrary');
  const lines = () => program.logged.map(([level, message]) => `${level} ${message}`);
  const temporaryFiles = () => [...disk.keys()].filter((path) => path.startsWith(`${TEMP}/`));
  const removals = () => fw.calls.filter((call) => call.cmd === 'plugin:fs|remove');
  return { ...program, library, disk, requests, unpacked, lines, temporaryFiles, removals };
}

beforeEach(() => {
  vi.resetModules();
});

describe('downloadLib', () => {
  it('does nothing but log three lines when the archive is present', async () => {
    const { library, lines, requests, unpacked } = await setUp({ installed: ['ffmpeg'] });
    await library.downloadLib('ffmpeg');
    expect(lines()).toEqual([
      '3 Checking if library lib/ffmpeg exists...',
      '3 Library ffmpeg exists.',
      '3 Library ffmpeg already exists.',
    ]);
    expect(requests).toEqual([]);
    expect(unpacked).toEqual([]);
  });

  it('fetches, checks, writes a private temporary file, unpacks it and removes it', async () => {
    const { library, lines, requests, unpacked, disk, temporaryFiles } = await setUp();
    await library.downloadLib('ffmpeg');

    expect(requests).toEqual([`${SERVER}/ffmpeg.tar.gz`]);
    const destination = `${DATA}/lib/ffmpeg`;
    expect(unpacked).toEqual([
      [expect.stringMatching(new RegExp(`^${TEMP}/ffmpeg-[\\w-]{21}\\.tar\\.gz$`)), destination],
    ]);
    expect(lines()).toEqual([
      '3 Checking if library lib/ffmpeg exists...',
      '3 Downloading ffmpeg...',
      '3 Downloaded completed.',
      // The temporary folder's files are named after the user's: the log hides them all.
      '3 Writing to <file>.gz...',
      '3 Extracting ffmpeg...',
      `3 Destination: ${destination}`,
      '3 Decompressing ffmpeg...',
      '3 Extracted ffmpeg...',
    ]);
    expect(temporaryFiles()).toEqual([]);
    expect(disk.get(destination)).toBe('folder');
  });

  it('re-installs with override through the unpack, never removing the folder first', async () => {
    const { library, lines, unpacked, removals } = await setUp({ installed: ['ffmpeg'] });
    await library.downloadLib('ffmpeg', true);
    expect(lines().slice(0, 4)).toEqual([
      '3 Checking if library lib/ffmpeg exists...',
      '3 Library ffmpeg exists.',
      '3 Override is true. Removing library ffmpeg...',
      '3 Downloading ffmpeg...',
    ]);
    expect(unpacked.map(([, destination]) => destination)).toEqual([`${DATA}/lib/ffmpeg`]);
    // The only removal is the temporary file's, after the unpack.
    expect(removals().map((call) => String(call.args?.path))).toEqual([unpacked[0]?.[0]]);
  });

  it('installs an absent archive with override like a first install', async () => {
    const { library, lines, unpacked } = await setUp();
    await library.downloadLib('ffmpeg', true);
    expect(lines()[1]).toBe('3 Downloading ffmpeg...');
    expect(unpacked).toHaveLength(1);
  });

  it.each([
    ['the server has no such archive', { served: { ffmpeg: 404 } }, /ffmpeg.*404/],
    ['the server fails', { served: { ffmpeg: 503 } }, /ffmpeg.*503/],
    [
      'the body is not the listed archive',
      { digests: { ffmpeg: OTHER_DIGEST } },
      /ffmpeg does not match its expected digest/,
    ],
    [
      'the installation lists no digest for it',
      { digests: { magick: ARCHIVE_DIGEST } },
      /ffmpeg has no expected digest/,
    ],
  ])('rejects and writes nothing when %s', async (_what, options, message) => {
    const { library, disk, unpacked, lines } = await setUp(options);
    await expect(library.downloadLib('ffmpeg')).rejects.toThrow(message);
    expect(unpacked).toEqual([]);
    expect([...disk.keys()]).toEqual([]);
    expect(lines().some((line) => line.includes('Writing to'))).toBe(false);
  });

  it('logs a failed unpack, rejects with its text and keeps the temporary file', async () => {
    const failure = 'cannot read the archive: Unrecognized archive format';
    const { library, lines, temporaryFiles } = await setUp({ decompressFailure: failure });
    await expect(library.downloadLib('ffmpeg')).rejects.toBe(failure);
    expect(lines()).toContain(`1 Error decompressing ffmpeg: ${failure}`);
    expect(lines().some((line) => line.includes('Extracted'))).toBe(false);
    expect(temporaryFiles()).toHaveLength(1);
  });

  it('logs a failed presence test and rejects with it', async () => {
    const { library, fw, lines, requests } = await setUp();
    fw.handle('plugin:fs|exists', () => {
      throw 'forbidden path: lib/ffmpeg';
    });
    await expect(library.downloadLib('ffmpeg')).rejects.toBe('forbidden path: lib/ffmpeg');
    expect(lines()).toContain(
      '1 Error checking/removing library ffmpeg: forbidden path: lib/ffmpeg',
    );
    expect(requests).toEqual([]);
  });

  it('fetches and unpacks an archive once for callers that want it at the same moment', async () => {
    const { library, requests, unpacked } = await setUp();
    await Promise.all([
      library.downloadLib('ffmpeg'),
      library.downloadLib('ffmpeg'),
      library.downloadLib('ffmpeg', true),
    ]);
    expect(requests).toHaveLength(1);
    expect(unpacked).toHaveLength(1);
    // Once it is done, the next call finds it installed.
    await library.downloadLib('ffmpeg');
    expect(requests).toHaveLength(1);
  });

  it('shares a failure with the callers that joined it, and a later call tries again', async () => {
    const { library, requests } = await setUp({ served: { ffmpeg: 404 } });
    const results = await Promise.allSettled([
      library.downloadLib('ffmpeg'),
      library.downloadLib('ffmpeg'),
    ]);
    expect(results.map((result) => result.status)).toEqual(['rejected', 'rejected']);
    await expect(library.downloadLib('ffmpeg')).rejects.toThrow(/404/);
    expect(requests).toHaveLength(2);
  });
});

describe('downloadWebp', () => {
  it('installs the archive named after the architecture', async () => {
    const { library, requests, unpacked } = await setUp({
      served: { 'webp-x86_64': 'webp archive' },
      digests: { 'webp-x86_64': await sha256('webp archive') },
    });
    await library.downloadWebp();
    expect(requests).toEqual([`${SERVER}/webp-x86_64.tar.gz`]);
    expect(unpacked[0]?.[1]).toBe(`${DATA}/lib/webp-x86_64`);
  });
});
