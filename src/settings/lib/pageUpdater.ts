// The page's updater service in the form the About view's button uses.
import { process } from '../../framework';
import { updater } from '../../common/updater';
import { downloadLibraries } from '../../engine/library/renew';
import type { UpdateService } from './updates';

export const pageUpdater: UpdateService = {
  hasUpdate: () => updater.update !== null,
  startUpdateChecker: () => updater.startUpdateChecker(),
  checkForUpdates: () => updater.checkForUpdates(),
  installAvailableUpdate: () => updater.installAvailableUpdate(),
  downloadLibraries: () => downloadLibraries(),
  relaunch: () => process.relaunch(),
};
