import { beforeEach, describe, expect, it, vi } from 'vitest';
import { defineQueue, startPageAnalytics } from './pageAnalytics';

const ENDPOINT = 'http://127.0.0.1:9/api/event';
let clickHandlers: ((event: { target: unknown }) => void)[];
let sent: Record<string, unknown>[];

beforeEach(() => {
  clickHandlers = [];
  sent = [];
  vi.stubGlobal('window', { location: { href: 'fw://localhost/tray.html', host: 'localhost' } });
  vi.stubGlobal('document', {
    referrer: '',
    addEventListener: (_type: string, handler: (event: { target: unknown }) => void) =>
      clickHandlers.push(handler),
  });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (_url: string, init: RequestInit) => {
      sent.push(JSON.parse(String(init.body)) as Record<string, unknown>);
      return new Response(null, { status: 202 });
    }),
  );
  vi.stubGlobal('__FW_PAGE_SETTINGS__', {
    PAGE_ANALYTICS_ENDPOINT: ENDPOINT,
    PAGE_ANALYTICS_SITE_ID: 'vantorel.app',
  });
});

describe('page analytics', () => {
  it('defines nothing and sends nothing in a development build', () => {
    vi.stubEnv('PROD', false);
    startPageAnalytics();
    expect(window.plausible).toBeUndefined();
    expect(fetch).not.toHaveBeenCalled();
  });

  it('sends events queued before the tracker was ready, in order, then the page view', () => {
    vi.stubEnv('PROD', true);
    const early = defineQueue();
    early('open-vantorel');
    early('second-event', { props: { n: 2 } });
    startPageAnalytics();
    window.plausible?.('open-vantorel');

    expect(sent.map((body) => body['n'])).toEqual([
      'open-vantorel',
      'second-event',
      'pageview',
      'open-vantorel',
    ]);
    expect(sent[2]).toEqual({
      n: 'pageview',
      u: 'fw://localhost/tray.html',
      d: 'vantorel.app',
      r: null,
    });
    expect(sent[1]?.['p']).toEqual({ n: 2 });
    expect(fetch).toHaveBeenCalledWith(ENDPOINT, expect.objectContaining({ method: 'POST' }));
  });

  it('stays off when the installation names no endpoint', () => {
    vi.stubEnv('PROD', true);
    vi.stubGlobal('__FW_PAGE_SETTINGS__', {});
    startPageAnalytics();
    expect(window.plausible).toBeUndefined();
  });

  it('counts clicks on links that leave the program, not on its own pages', () => {
    vi.stubEnv('PROD', true);
    class Anchor {
      constructor(
        readonly href: string,
        readonly host: string,
      ) {}
      closest(): Anchor {
        return this;
      }
    }
    vi.stubGlobal('HTMLAnchorElement', Anchor);
    startPageAnalytics();
    for (const handler of clickHandlers) {
      handler({ target: new Anchor('https://vantorel.app/help', 'vantorel.app') });
      handler({ target: new Anchor('fw://localhost/settings.html', 'localhost') });
    }
    expect(sent.slice(1)).toEqual([
      expect.objectContaining({
        n: 'Outbound Link: Click',
        p: { url: 'https://vantorel.app/help' },
      }),
    ]);
  });
});
