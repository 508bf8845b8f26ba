// The tray page's start: the store first, then the controller's start-up, then the menu.
import { startDeepLinkIntake } from './lib/deeplink';
import { startErrorReporting } from '../common/errorReporting';
import { startPageAnalytics } from '../common/pageAnalytics';
import { startPage } from '../common/startPage';
import { app } from './app';

/**
 * Starts error reporting, loads the store and runs the controller's start-up, update check
 * included; then mounts the menu with `mountMenu`, starts the page analytics and takes deep
 * links in. When the store cannot be loaded nothing of this runs, and the promise rejects.
 */
export function startTrayPage(mountMenu: () => void): Promise<void> {
  startErrorReporting();
  return startPage({
    before: () => app.init(),
    mount: () => {
      mountMenu();
      startPageAnalytics();
      void startDeepLinkIntake();
    },
  });
}
