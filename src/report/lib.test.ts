// Bug reports against a loopback stand-in of the hosted database, through the real client.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { HostedDatabaseFake } from '../../tests/e2e/lib/hosted_database.mjs';
import { installFakeProgram, type FakeProgram } from '../common/testServices';

const KEY = 'eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJl';
const LOG_FILE = '/data/logs/Vantorel.log';
const TEMP = '/tmp/vantorel';
const LOG_TEXT = 'a line of the log\n';

let fake: HostedDatabaseFake;
let program: FakeProgram;
/** The fake's files, by path. */
let files: Map<string, Uint8Array>;
/** Argument lists of every ImageMagick run. */
let magickRuns: string[][];

beforeEach(async () => {
  vi.resetModules();
  vi.stubGlobal('WebSocket', class {});
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  fake = await HostedDatabaseFake.start(KEY);
  vi.stubGlobal('__FW_PAGE_SETTINGS__', {
    SUPABASE_URL: fake.origin,
    SYSTEM_REPORT_EMAIL: 'system@product.example',
  });
  files = new Map([[LOG_FILE, new TextEncoder().encode(LOG_TEXT)]]);
  magickRuns = [];
  program = installFakeProgram({ name: 'Ada' }, 'report');
  const { fw } = program;
  fw.handle('get_constant_value', () => KEY);
  fw.handle('plugin:app|version', () => '0.0.319');
  fw.handle('plugin:path|resolve_directory', ({ directory, path }) => {
    if (directory === 17) return `/data/logs/${String(path)}`;
    if (directory === 12) return TEMP;
    throw `unexpected folder ${String(directory)}`;
  });
  fw.handle('plugin:fs|read_file', ({ path }) => {
    const bytes = files.get(String(path));
    if (bytes === undefined) throw `failed to open file at path: ${String(path)}`;
    return bytes;
  });
  fw.handle('plugin:shell|execute', ({ program: name, args }) => {
    if (name !== 'exec-magick') throw `not allowed: ${String(name)}`;
    const list = args as string[];
    magickRuns.push(list);
    files.set(list[4] ?? '', new TextEncoder().encode(`avif of ${list[1]}`));
    return { code: 0, signal: null, stdout: '', stderr: '' };
  });
});

afterEach(async () => {
  await fake.stop();
});

async function loadLib(withStore = true) {
  if (withStore) await (await import('../common/store')).store.loadStore();
  return import('./lib');
}

const logLines = (level: number) =>
  program.logged.filter(([l]) => l === level).map(([, message]) => message);
const INFO = 3;
const ERROR = 1;

describe('submitReport', () => {
  it('stores the row with its own id, then the log, then completes the row', async () => {
    const { submitReport } = await loadLib();
    const progress: string[] = [];
    const result = await submitReport('ada@example.com', 'It broke', [], (m) => progress.push(m));

    expect(progress).toEqual(['Submitting report...', 'Uploading logs...']);
    expect(result).toEqual({ id: expect.stringMatching(/^[0-9a-f-]{36}$/), paths: [] });
    expect(fake.requests.map((r) => `${r.method} ${r.path}${r.query}`)).toEqual([
      'POST /rest/v1/bug_reports',
      `POST /storage/v1/object/attachments/${result.id}/logs.txt`,
      `PATCH /rest/v1/bug_reports?id=eq.${result.id}`,
    ]);
    const logAddress = `${fake.origin}/storage/v1/object/public/attachments/${result.id}/logs.txt`;
    expect(fake.reports.get(result.id)).toEqual({
      id: result.id,
      name: 'Ada',
      email: 'ada@example.com',
      description: 'It broke',
      version: '0.0.319',
      log_path: logAddress,
      attachments: [],
    });
    expect(fake.object(`attachments/${result.id}/logs.txt`)?.toString()).toBe(LOG_TEXT);
    expect(logLines(INFO)).toEqual([
      'Submitting report...',
      'Attachments uploaded: ',
      'Uploading logs...',
      `Logs uploaded to ${logAddress}`,
    ]);
  });

  it('sends no name when none is stored, as on the report page', async () => {
    const { submitReport } = await loadLib(false);
    const { id } = await submitReport('', 'x', []);
    expect(fake.reports.get(id)).not.toHaveProperty('name');
    expect(fake.reports.get(id)).toMatchObject({ email: '' });
  });

  it.each([
    [
      'only WebP and AVIF pictures go up as they are',
      ['/p/a.webp', '/p/b.AVIF'],
      0,
      ['webp', 'AVIF'],
    ],
    ['one PNG among them converts every picture', ['/p/a.webp', '/p/b.png'], 2, ['avif', 'avif']],
    ['a JPEG in capitals counts too', ['/p/a.JPEG'], 1, ['avif']],
  ])('%s', async (_name, attachments, conversions, extensions) => {
    for (const file of attachments) files.set(file, new TextEncoder().encode(`bytes of ${file}`));
    const { submitReport } = await loadLib();
    const progress: string[] = [];
    const { id, paths } = await submitReport('', 'x', attachments, (m) => progress.push(m));

    expect(magickRuns).toHaveLength(conversions);
    for (const [index, run] of magickRuns.entries()) {
      expect(run).toEqual([
        'convert',
        attachments[index],
        '-colorspace',
        'sRGB',
        expect.stringMatching(new RegExp(`^${TEMP}/[\\w-]{21}\\.avif$`)),
      ]);
    }
    expect(progress).toEqual([
      'Submitting report...',
      'Optimizing attachments...',
      ...attachments.map((_, i) => `Uploading attachments... (${i + 1}/${attachments.length})`),
      'Uploading logs...',
    ]);
    const uploads = fake.received('POST', '/storage/').slice(0, -1);
    expect(uploads.map((r) => r.path.split('.').pop())).toEqual(extensions);
    for (const upload of uploads) {
      expect(upload.path).toMatch(
        new RegExp(`^/storage/v1/object/attachments/${id}/[\\w-]{21}\\.`),
      );
    }
    expect(paths).toEqual(
      uploads.map((r) => `${fake.origin}${r.path.replace('/object/', '/object/public/')}`),
    );
    expect(fake.reports.get(id)?.['attachments']).toEqual(paths);
  });

  it.each([
    [
      'the row',
      (r: { method: string; path: string }) => r.path === '/rest/v1/bug_reports',
      'Failed to create bug report: boom',
    ],
    [
      'an attachment',
      (r: { path: string }) => r.path.endsWith('.webp'),
      'Failed to upload attachment: boom',
    ],
    [
      'the log',
      (r: { path: string }) => r.path.endsWith('/logs.txt'),
      'Failed to upload logs: boom',
    ],
  ])(
    'a refused %s fails the report with its text and keeps what was stored',
    async (_n, match, text) => {
      files.set('/p/a.webp', new Uint8Array([1, 2, 3]));
      fake.failNext(match, 400, 'boom');
      const { submitReport } = await loadLib();
      await expect(submitReport('', 'x', ['/p/a.webp'])).rejects.toThrow(text);
      expect(logLines(ERROR)).toContain(`Report submission failed: ${text}`);
      expect(fake.received('PATCH', '/rest/')).toEqual([]);
    },
  );

  it('fails with the read error when the log is missing, after the row was stored', async () => {
    files.delete(LOG_FILE);
    const { submitReport } = await loadLib();
    await expect(submitReport('', 'x', [])).rejects.toBe(
      `failed to open file at path: ${LOG_FILE}`,
    );
    expect(fake.reports.size).toBe(1);
    expect(logLines(ERROR)).toEqual([
      `Failed to upload logs: failed to open file at path: ${LOG_FILE}`,
      `Report submission failed: failed to open file at path: ${LOG_FILE}`,
    ]);
  });

  it('fails when the converted picture was never made (no ImageMagick)', async () => {
    files.set('/p/a.png', new Uint8Array([1]));
    program.fw.handle('plugin:shell|execute', () => ({
      code: 127,
      signal: null,
      stdout: '',
      stderr: '',
    }));
    const { submitReport } = await loadLib();
    await expect(submitReport('', 'x', ['/p/a.png'])).rejects.toMatch(/failed to open file/);
    expect(logLines(ERROR).some((l) => l.startsWith('Failed to process attachments: '))).toBe(true);
    expect(fake.reports.size).toBe(1);
  });

  it('reports success when only the final completion is refused, and logs it', async () => {
    fake.failNext((r) => r.method === 'PATCH', 403, 'denied');
    const { submitReport } = await loadLib();
    await expect(submitReport('', 'x', [])).resolves.toBeDefined();
    expect(logLines(ERROR)).toEqual(['Failed to complete bug report: denied']);
  });

  it('fails cleanly without a configured database', async () => {
    vi.stubGlobal('__FW_PAGE_SETTINGS__', {});
    const { submitReport } = await loadLib();
    await expect(submitReport('', 'x', [])).rejects.toThrow('not configured');
    expect(fake.requests).toEqual([]);
  });
});

describe('sendSystemReport', () => {
  it('reports as the system sender, without attachments, progress in the log only', async () => {
    const { sendSystemReport } = await loadLib();
    await sendSystemReport('Vantorel failed to start');
    const [row] = [...fake.reports.values()];
    expect(row).toMatchObject({
      name: 'Ada',
      email: 'system@product.example',
      description: 'Vantorel failed to start',
      attachments: [],
    });
    expect(logLines(INFO)[0]).toBe('Sending system report...');
    expect(logLines(INFO).at(-1)).toBe('System report sent successfully');
  });

  it('logs and rejects when the report cannot be sent', async () => {
    await fake.stop();
    const { sendSystemReport } = await loadLib();
    await expect(sendSystemReport('Vantorel failed to start')).rejects.toBeDefined();
    expect(logLines(ERROR).at(-1)).toMatch(/^Failed to send system report: /);
    fake = await HostedDatabaseFake.start(KEY);
  });
});
