// Error reporting and page analytics serve release builds only, and no page needs them to show
// itself: their code loads once the page has drawn its first frame, and never in other builds.
import { isRelease } from './buildMode';
import { getErrorMessage } from './errors';

export interface ReleaseServices {
  /** Uncaught errors and traces go to the error-reporting service. */
  readonly errorReporting: boolean;
}

/** Starts page analytics, and error reporting where asked, once `painted` has resolved. */
export function startReleaseServices(painted: Promise<void>, services: ReleaseServices): void {
  if (!isRelease()) return;
  void painted
    .then(() =>
      Promise.all([
        services.errorReporting
          ? import('./errorReporting').then((reporting) => reporting.startErrorReporting())
          : undefined,
        import('./pageAnalytics').then((analytics) => analytics.startPageAnalytics()),
      ]),
    )
    .catch((failure: unknown) => {
      console.error('Error starting the release services:', getErrorMessage(failure));
    });
}
