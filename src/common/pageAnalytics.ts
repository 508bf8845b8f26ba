// Page analytics: page views, clicks on links that leave the program, and a few named events,
// sent to the page-analytics endpoint in release builds. The tracker is part of the page's
// own code; nothing is fetched at run time.
import { isRelease } from './buildMode';
import { serviceSetting } from './serviceSettings';

export interface PlausibleOptions {
  readonly props?: Record<string, string | number | boolean>;
  readonly callback?: () => void;
}

/** The page's global: a queue until the tracker is ready, a sender from then on. */
export interface Plausible {
  (event: string, options?: PlausibleOptions): void;
  q?: unknown[][];
}

declare global {
  interface Window {
    plausible?: Plausible;
  }
}

export interface TrackerConfig {
  readonly endpoint: string;
  readonly domain: string;
}

/** The event record of the page-analytics interface. */
export function eventBody(
  name: string,
  domain: string,
  location: { href: string },
  referrer: string,
  options?: PlausibleOptions,
): Record<string, unknown> {
  const body: Record<string, unknown> = {
    n: name,
    u: location.href,
    d: domain,
    r: referrer === '' ? null : referrer,
  };
  if (options?.props !== undefined) body['p'] = options.props;
  return body;
}

/** Sends one event; a failure is dropped (analytics never disturbs the page). */
function sendEvent(config: TrackerConfig, name: string, options?: PlausibleOptions): void {
  const body = eventBody(name, config.domain, window.location, document.referrer, options);
  fetch(config.endpoint, {
    method: 'POST',
    headers: { 'Content-Type': 'text/plain' },
    body: JSON.stringify(body),
    keepalive: true,
  })
    .then(() => options?.callback?.())
    .catch(() => undefined);
}

/**
 * Defines the queueing `plausible` when the page has none, so callers can send before the
 * tracker is ready.
 */
export function defineQueue(): Plausible {
  const existing = window.plausible;
  if (typeof existing === 'function') return existing;
  const queue: Plausible = (...args: [string, PlausibleOptions?]) => {
    (queue.q ??= []).push(args);
  };
  queue.q = [];
  window.plausible = queue;
  return queue;
}

/**
 * Starts the tracker: the queued calls go out in order, later calls at once; a page view is
 * recorded, and clicks on links that lead out of the program's pages.
 */
export function startTracker(config: TrackerConfig): void {
  const queued = defineQueue().q ?? [];
  const send: Plausible = (event, options) => sendEvent(config, event, options);
  window.plausible = send;
  for (const entry of queued) send(entry[0] as string, entry[1] as PlausibleOptions | undefined);
  send('pageview');
  document.addEventListener('click', (event) => {
    const link = (event.target as Element | null)?.closest?.('a[href]');
    if (!(link instanceof HTMLAnchorElement)) return;
    if (link.host !== '' && link.host !== window.location.host) {
      send('Outbound Link: Click', { props: { url: link.href } });
    }
  });
}

/** Runs page analytics on this page in release builds with a configured endpoint and site. */
export function startPageAnalytics(): void {
  if (!isRelease()) return;
  const endpoint = serviceSetting('PAGE_ANALYTICS_ENDPOINT');
  const domain = serviceSetting('PAGE_ANALYTICS_SITE_ID');
  if (endpoint === undefined || domain === undefined) return;
  defineQueue();
  startTracker({ endpoint, domain });
}
