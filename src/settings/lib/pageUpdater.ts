// The page's updater as the About view uses it, on the framework's updater: the least that the
// button's states need until the page-side updater service takes its place.
import { process, updater } from '../../framework';
import { info } from '../../common/log';
import type { UpdateService } from './updates';

let available: updater.Update | null = null;

export const pageUpdater: UpdateService = {
  hasUpdate: () => available !== null,
  startUpdateChecker: () => Promise.resolve(),
  async checkForUpdates() {
    available = await updater.check();
    if (available !== null) info('Update available');
    return available !== null;
  },
  async installAvailableUpdate() {
    if (available === null) return;
    info('Downloading update...');
    await available.download();
    info('Installing update...');
    await available.install();
    info('Update have been installed and will take effect upon the next launch.');
  },
  downloadLibraries: () => Promise.resolve(),
  relaunch: () => process.relaunch(),
};
