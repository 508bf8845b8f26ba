import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, settle } from './testServices';

const PROBE = 'http://127.0.0.1:9/';
const COLLECTOR = 'http://127.0.0.1:9/app/vantorelEvent';

beforeEach(() => {
  vi.resetModules();
  for (const level of ['info', 'error', 'debug'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
});

interface Options {
  readonly stored?: Record<string, unknown>;
  readonly probe?: number;
  readonly collector?: () => Response;
  readonly model?: string | null;
  readonly release?: boolean;
  /** The page's analytics client stores a session id of its own when it finds none; this stops it. */
  readonly frozenStore?: boolean;
}

/** A loaded page with loopback services; every request lands in `requests`. */
async function setUp({
  stored = { name: 'Ann', session_id: 'sess-1' },
  probe = 200,
  collector = () => new Response('ok', { status: 200 }),
  model = 'ThinkPad X1',
  release = false,
  frozenStore = false,
}: Options = {}) {
  vi.stubEnv('PROD', release);
  vi.stubGlobal('__FW_PAGE_SETTINGS__', {
    CONNECTIVITY_PROBE_URL: PROBE,
    TELEGRAM_EVENT_URL: COLLECTOR,
  });
  const requests: { url: string; method: string; headers: unknown; body: string | undefined }[] =
    [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      requests.push({
        url,
        method: init.method ?? 'GET',
        headers: init.headers,
        body: init.body === undefined ? undefined : String(init.body),
      });
      if (url === PROBE) return new Response(null, { status: probe });
      return collector();
    }),
  );
  const program = installFakeProgram(stored, 'tray');
  program.fw.handle('get_mac_device_model', () => model);
  program.fw.handle('plugin:app|version', () => '0.0.319');
  program.fw.handle('plugin:os|version', () => '12');
  if (frozenStore) program.fw.handle('plugin:store|set', () => null);
  const { store } = await import('./store');
  await store.loadStore();
  const signals = await import('./signals');
  const { telemetry } = await import('./telemetry');
  const sendError = vi.spyOn(telemetry, 'sendError').mockResolvedValue();
  const send = vi.spyOn(telemetry, 'send').mockResolvedValue();
  return { ...program, requests, signals, send, sendError };
}

const infoLines = (logged: [number, string][]) =>
  logged.filter(([level]) => level === 3).map(([, message]) => message);

describe('sendSignal', () => {
  it('only probes while offline', async () => {
    const page = await setUp({ probe: 503, release: true });
    await page.signals.sendSignal('APP_START');
    expect(page.requests.map((r) => r.url)).toEqual([PROBE]);
    expect(page.send).not.toHaveBeenCalled();
    expect(page.logged).toEqual([[3, 'No network connection. Skipping signal send.']]);
  });

  it('logs the body but sends nothing in a development build', async () => {
    const page = await setUp();
    await page.signals.sendSignal('APP_START');
    expect(infoLines(page.logged)).toEqual([
      'Sending signal: APP_START {"appVersion":"0.0.319","majorMinorSystemVersion":"12","modelName":"ThinkPad X1","userName":"Ann"}',
    ]);
    expect(page.requests.map((r) => r.url)).toEqual([PROBE]);
    expect(page.send).not.toHaveBeenCalled();
  });

  it.each([
    ['no stored name', {}, {}, 'Unknown'],
    ['an empty stored name', { name: '' }, {}, ''],
    ['a payload naming the user', { name: 'Ann' }, { userName: 'Typed' }, 'Ann'],
  ])('reports the user for %s', async (_case, stored, payload, userName) => {
    const page = await setUp({ stored: { session_id: 's', ...stored } });
    await page.signals.sendSignal('ONBOARDING_SETNAME', payload);
    expect(infoLines(page.logged)[0]).toContain(`"userName":"${userName}"`);
  });

  it('keeps the payload order and puts the real values into fields it names', async () => {
    const page = await setUp({ model: null });
    await page.signals.sendSignal('VANTOREL', {
      actionType: 'IMAGE_CONVERT',
      appVersion: '9.9.9',
      fileCount: 2,
    });
    expect(infoLines(page.logged)).toEqual([
      'Sending signal: VANTOREL {"actionType":"IMAGE_CONVERT","appVersion":"0.0.319","fileCount":2,"majorMinorSystemVersion":"12","modelName":null,"userName":"Ann"}',
    ]);
  });

  it('sends to the collector and the analytics service in a release build', async () => {
    const page = await setUp({ release: true });
    await page.signals.sendSignal('VANTOREL', { actionType: 'BATCH_RENAME', fileCount: 3 });
    const body = {
      actionType: 'BATCH_RENAME',
      fileCount: 3,
      appVersion: '0.0.319',
      majorMinorSystemVersion: '12',
      modelName: 'ThinkPad X1',
      userName: 'Ann',
    };
    const post = page.requests.find((r) => r.url === COLLECTOR);
    expect(post?.method).toBe('POST');
    expect(post?.headers).toEqual({ 'Content-Type': 'application/json' });
    // Field order matters to the collector: event, payload, sessionID.
    expect(post?.body).toBe(
      JSON.stringify({ event: 'VANTOREL', payload: body, sessionID: 'sess-1' }),
    );
    expect(page.send).toHaveBeenCalledWith('VANTOREL', body);
  });

  it('logs a failure to read the version and sends nothing', async () => {
    const page = await setUp({ release: true });
    page.fw.handle('plugin:app|version', () => {
      throw 'no version';
    });
    await expect(page.signals.sendSignal('APP_QUIT')).resolves.toBeUndefined();
    expect(page.logged).toEqual([[1, 'Error sending signal APP_QUIT: no version']]);
    expect(page.send).not.toHaveBeenCalled();
  });
});

describe('telegram.sendEvent', () => {
  it('logs any answer as a response, error statuses included', async () => {
    const page = await setUp({ collector: () => new Response('collector down', { status: 500 }) });
    const { telegram } = await import('./telegram');
    await telegram.sendEvent('APP_START', {});
    expect(page.logged).toEqual([[3, 'Telegram response: 500 collector down']]);
    expect(page.sendError).not.toHaveBeenCalled();
  });

  it('logs and reports a request that fails', async () => {
    const failure = new TypeError('Load failed');
    const page = await setUp({
      collector: () => {
        throw failure;
      },
    });
    const { telegram } = await import('./telegram');
    await expect(telegram.sendEvent('APP_START', {})).resolves.toBeUndefined();
    expect(page.logged).toEqual([[1, 'Telegram error: Load failed']]);
    expect(page.sendError).toHaveBeenCalledWith('TelegramError', failure);
  });

  it.each([
    ['absent', {}],
    ['empty', { session_id: '' }],
  ])('sends nothing while the session id is %s', async (_case, stored) => {
    const page = await setUp({ stored, frozenStore: true });
    const { telegram } = await import('./telegram');
    await telegram.sendEvent('APP_START', {});
    await settle();
    expect(page.requests).toEqual([]);
    expect(page.logged).toEqual([]);
  });
});

describe('toActionType', () => {
  it.each([
    ['make-it-punchier', 'MAKE_IT_PUNCHIER'],
    ['image-convert', 'IMAGE_CONVERT'],
    ['translate', 'TRANSLATE'],
  ])('%s -> %s', async (id, actionType) => {
    const { toActionType } = await import('./signals');
    expect(toActionType(id)).toBe(actionType);
  });
});
