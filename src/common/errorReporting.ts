// Error reporting of a page: uncaught errors, performance traces and a sample of sessions go to
// the error-reporting service, in release builds only. Pages start it through
// startReleaseServices; the reporter's code loads only when the installation names a service.
import type * as SentryModule from '@sentry/react';
import { isRelease } from './buildMode';
import { serviceSetting } from './serviceSettings';
import { store, type StoreManager } from './store';

/** The reporter's module, loaded on demand. */
type SentryApi = typeof SentryModule;

/** The reporter's options for this installation, or undefined when it names no service. */
export function errorReportingOptions(sentry: SentryApi): SentryModule.BrowserOptions | undefined {
  const dsn = serviceSetting('ERROR_REPORTING_DSN');
  if (dsn === undefined) return undefined;
  const website = serviceSetting('PRODUCT_WEBSITE');
  return {
    dsn,
    integrations: [
      sentry.browserTracingIntegration(),
      // Replays show names, paths, texts and password fields: every text and input stays
      // masked and media blocked, and no request or answer content is captured.
      sentry.replayIntegration({
        maskAllText: true,
        maskAllInputs: true,
        blockAllMedia: true,
        networkDetailAllowUrls: [],
      }),
    ],
    tracesSampleRate: 1.0,
    tracePropagationTargets: [/localhost/, ...(website === undefined ? [] : [website])].map(
      (target) => (typeof target === 'string' ? new RegExp(`^${escapeRegExp(target)}`) : target),
    ),
    replaysSessionSampleRate: 0.1,
    replaysOnErrorSampleRate: 1.0,
  };
}

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/**
 * The reporter's user from the loaded store: the id always, the name only when one is stored.
 */
export async function errorReportingUser(source: StoreManager = store): Promise<SentryModule.User> {
  const [uid, name] = await Promise.all([source.get('uid'), source.get('name')]);
  const user: SentryModule.User = {};
  if (typeof uid === 'string') user.id = uid;
  if (typeof name === 'string' && name !== '') user.username = name;
  return user;
}

/**
 * Starts the reporter (release builds with a configured service only) and gives it the user
 * once the page's store has loaded; reports made before that carry no user.
 */
export async function startErrorReporting(): Promise<void> {
  if (!isRelease() || serviceSetting('ERROR_REPORTING_DSN') === undefined) return;
  const Sentry = await import('@sentry/react');
  const options = errorReportingOptions(Sentry);
  if (options === undefined) return;
  Sentry.init(options);
  void store
    .whenLoaded()
    .then(() => errorReportingUser())
    .then((user) => Sentry.setUser(user))
    .catch(() => undefined);
}
