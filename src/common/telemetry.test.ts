import { beforeEach, describe, expect, it, vi } from 'vitest';
import { Telemetry, type AnalyticsClient, type TelemetryIdentity } from './telemetry';
import { installFakeProgram, settle } from './testServices';

beforeEach(() => {
  vi.resetModules();
});

/** A telemetry object whose client records what it was made with and what it sends. */
function recordingTelemetry(answer: () => Promise<Response> = async () => new Response('{}')) {
  const identities: TelemetryIdentity[] = [];
  const sent: [string, Record<string, unknown> | undefined][] = [];
  const client: AnalyticsClient = {
    signal: (type, payload) => {
      sent.push([type, payload]);
      return answer();
    },
  };
  const telemetry = new Telemetry((identity) => {
    identities.push(identity);
    return client;
  });
  return { telemetry, identities, sent };
}

async function loadedStore(initial: Record<string, unknown>) {
  const program = installFakeProgram(initial);
  const { StoreManager } = await import('./store');
  const store = StoreManager.getInstance();
  await store.loadStore();
  return { ...program, store };
}

describe('analytics client set-up', () => {
  it.each([
    [
      'name and session',
      { name: 'Ann', session_id: 's-1' },
      { clientUser: 'Ann', sessionID: 's-1' },
    ],
    ['no name', { session_id: 's-1' }, { clientUser: 'Unknown', sessionID: 's-1' }],
    ['an empty name', { name: '', session_id: 's-1' }, { clientUser: 'Unknown', sessionID: 's-1' }],
  ])('takes the identity from the store: %s', async (_case, initial, identity) => {
    const { store } = await loadedStore(initial);
    const { telemetry, identities } = recordingTelemetry();
    await telemetry.setUpFromStore(store);
    expect(identities).toEqual([identity]);
  });

  it.each([
    ['absent', {}],
    ['empty', { session_id: '' }],
  ])('makes up and stores a session id when it is %s', async (_case, initial) => {
    const { store, data } = await loadedStore({ name: 'Ann', ...initial });
    const { telemetry, identities } = recordingTelemetry();
    await telemetry.setUpFromStore(store);
    const sessionID = identities[0]?.sessionID;
    expect(sessionID).toMatch(/^[\w-]{21}$/);
    expect(data.get('session_id')).toBe(sessionID);
  });

  it('reports as an unknown user with an unstored session on a page without a store', () => {
    const { telemetry, identities } = recordingTelemetry();
    telemetry.setUpWithoutStore();
    expect(identities[0]?.clientUser).toBe('Unknown');
    expect(identities[0]?.sessionID).toMatch(/^[\w-]{21}$/);
  });
});

describe('telemetry.send', () => {
  it('drops events while the client is not set up', async () => {
    const { telemetry, sent } = recordingTelemetry();
    await telemetry.sendError('InitializationError', new Error('early'));
    expect(sent).toEqual([]);
  });

  it('sends an error event with exactly the id and the message', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const { telemetry, sent } = recordingTelemetry();
    telemetry.setUpWithoutStore();
    await telemetry.sendError('TelegramError', new TypeError('Load failed'));
    await telemetry.sendError('DeepLinkError', 'bad link');
    expect(sent).toEqual([
      [
        'TelemetryDeck.Error.occurred',
        { 'TelemetryDeck.Error.id': 'TelegramError', 'TelemetryDeck.Error.message': 'Load failed' },
      ],
      [
        'TelemetryDeck.Error.occurred',
        { 'TelemetryDeck.Error.id': 'DeepLinkError', 'TelemetryDeck.Error.message': 'bad link' },
      ],
    ]);
  });

  it('writes the outcome to the console only and never fails', async () => {
    const { logged } = installFakeProgram();
    const infoLine = vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const errorLine = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const answers = [
      async () => new Response('{}', { status: 202, statusText: 'Accepted' }),
      async () => {
        throw new TypeError('Load failed');
      },
    ];
    const { telemetry } = recordingTelemetry(() => answers.shift()!());
    telemetry.setUpWithoutStore();

    await telemetry.send('APP_START', {});
    await expect(telemetry.send('APP_QUIT', {})).resolves.toBeUndefined();
    await settle();

    expect(infoLine).toHaveBeenCalledWith('Telemetry response', 202, 'Accepted');
    expect(errorLine).toHaveBeenCalledWith('Error sending telemetry:', 'Load failed');
    expect(logged).toEqual([]);
  });

  it('sets the page client up once the store has loaded, and posts to the configured service', async () => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    vi.stubGlobal('__FW_PAGE_SETTINGS__', {
      TELEMETRY_DECK_ID: 'A1B2C3D4-0000-4000-8000-000000000001',
      TELEMETRY_TARGET: 'http://127.0.0.1:9/v2/',
    });
    const posts: { url: string; body: unknown }[] = [];
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit) => {
        posts.push({ url, body: JSON.parse(String(init.body)) });
        return new Response('{}');
      }),
    );
    installFakeProgram({ name: 'Ann', session_id: 'session-1' });
    const { telemetry } = await import('./telemetry');
    const { store } = await import('./store');

    await telemetry.sendError('OnReadyError', 'too early');
    expect(posts).toEqual([]);
    await store.loadStore();
    await settle();
    await telemetry.sendError('OnReadyError', new Error('late'));

    expect(posts).toHaveLength(1);
    expect(posts[0]?.url).toBe('http://127.0.0.1:9/v2/');
    expect(posts[0]?.body).toEqual([
      expect.objectContaining({
        appID: 'A1B2C3D4-0000-4000-8000-000000000001',
        sessionID: 'session-1',
        type: 'TelemetryDeck.Error.occurred',
        payload: {
          'TelemetryDeck.Error.id': 'OnReadyError',
          'TelemetryDeck.Error.message': 'late',
        },
      }),
    ]);
    expect(JSON.stringify(posts[0]?.body)).not.toContain('Ann');
  });
});
