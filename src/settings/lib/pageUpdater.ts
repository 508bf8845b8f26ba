// The page's updater service in the form the About view's button uses.
import { process, updater as platform } from '../../framework';
import { updater } from '../../common/updater';
import { downloadLibraries } from '../../engine/library/renew';
import type { UpdateService } from './updates';

export const pageUpdater: UpdateService = {
  hasUpdate: () => updater.update !== null,
  enabled: () => platform.isEnabled(),
  startUpdateChecker: () => updater.startUpdateChecker(),
  checkForUpdates: () => updater.checkForUpdates(),
  installAvailableUpdate: () => updater.installAvailableUpdate(),
  downloadLibraries: () => downloadLibraries(),
  relaunch: () => process.relaunch(),
};
