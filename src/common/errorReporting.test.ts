import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, settle } from './testServices';

vi.mock('@sentry/react', () => ({
  init: vi.fn(),
  setUser: vi.fn(),
  browserTracingIntegration: () => ({ name: 'BrowserTracing' }),
  replayIntegration: (options: unknown) => ({ name: 'Replay', options }),
}));

const DSN = 'http://0123456789abcdef0123456789abcdef@127.0.0.1:9/42';

beforeEach(() => {
  vi.resetModules();
  vi.clearAllMocks();
  vi.stubGlobal('__FW_PAGE_SETTINGS__', {
    ERROR_REPORTING_DSN: DSN,
    PRODUCT_WEBSITE: 'https://vantorel.app',
  });
});

async function load(stored: Record<string, unknown>) {
  installFakeProgram(stored);
  const Sentry = await import('@sentry/react');
  const reporting = await import('./errorReporting');
  const { store } = await import('./store');
  return { Sentry, reporting, store };
}

describe('error reporting', () => {
  it('starts nothing in a development build', async () => {
    vi.stubEnv('PROD', false);
    const { Sentry, reporting } = await load({});
    await reporting.startErrorReporting();
    expect(Sentry.init).not.toHaveBeenCalled();
  });

  it('starts with the fixed rates, masking everything in replays', async () => {
    vi.stubEnv('PROD', true);
    const { Sentry, reporting } = await load({});
    await reporting.startErrorReporting();
    const options = vi.mocked(Sentry.init).mock.calls[0]?.[0];
    expect(options).toMatchObject({
      dsn: DSN,
      tracesSampleRate: 1.0,
      replaysSessionSampleRate: 0.1,
      replaysOnErrorSampleRate: 1.0,
    });
    expect(options?.integrations).toContainEqual({
      name: 'Replay',
      options: {
        maskAllText: true,
        maskAllInputs: true,
        blockAllMedia: true,
        networkDetailAllowUrls: [],
      },
    });
    const targets = options?.tracePropagationTargets as RegExp[];
    const traced = (url: string) => targets.some((target) => target.test(url));
    expect(
      [
        'http://localhost:5173/x',
        'https://vantorel.app/api',
        'https://evil.example/?https://vantorel.app',
      ].map(traced),
    ).toEqual([true, true, false]);
  });

  it.each([
    ['a name', { uid: 'u1', name: 'Ann' }, { id: 'u1', username: 'Ann' }],
    ['no name', { uid: 'u1' }, { id: 'u1' }],
  ])('sets the user once the store has loaded: %s', async (_case, stored, user) => {
    vi.stubEnv('PROD', true);
    const { Sentry, reporting, store } = await load(stored);
    await reporting.startErrorReporting();
    await settle();
    expect(Sentry.setUser).not.toHaveBeenCalled();
    await store.loadStore();
    await settle();
    expect(Sentry.setUser).toHaveBeenCalledWith(user);
  });

  it('stays off when the installation names no service', async () => {
    vi.stubEnv('PROD', true);
    vi.stubGlobal('__FW_PAGE_SETTINGS__', {});
    const { Sentry, reporting } = await load({});
    await reporting.startErrorReporting();
    expect(Sentry.init).not.toHaveBeenCalled();
  });
});
