// Error reporting and page analytics serve release builds only, and no page needs them to show
// itself: the reporter's code loads once the page has drawn its first frame, never in other builds.
import { isRelease } from './buildMode';
import { getErrorMessage } from './errors';
import { startPageAnalytics } from './pageAnalytics';

export interface ReleaseServices {
  /** Uncaught errors and traces go to the error-reporting service. */
  readonly errorReporting: boolean;
}

/** Starts page analytics, and error reporting where asked once `painted` has resolved. */
export function startReleaseServices(painted: Promise<void>, services: ReleaseServices): void {
  if (!isRelease()) return;
  // Analytics is small and counts the page's view and early events (the tray's opening of the
  // tool window) that a later start would miss.
  startPageAnalytics();
  if (!services.errorReporting) return;
  void painted
    .then(() => import('./errorReporting').then((reporting) => reporting.startErrorReporting()))
    .catch((failure: unknown) => {
      console.error('Error starting the release services:', getErrorMessage(failure));
    });
}
