// The tray page's start: the store first, then the controller's start-up, then the menu.
import { startDeepLinkIntake } from './lib/deeplink';
import { startReleaseServices } from '../common/releaseServices';
import { startPage } from '../common/startPage';
import { app } from './app';

/**
 * Loads the store and runs the controller's start-up, update check included; then mounts the
 * menu with `mountMenu` (which resolves once it has been drawn), takes deep links in and, after
 * the drawing, starts error reporting and page analytics. When the store cannot be loaded
 * nothing of this runs, and the promise rejects.
 */
export function startTrayPage(mountMenu: () => Promise<void> | void): Promise<void> {
  return startPage({
    before: () => app.init(),
    mount: () => {
      startReleaseServices(Promise.resolve(mountMenu()), { errorReporting: true });
      void startDeepLinkIntake();
    },
  });
}
