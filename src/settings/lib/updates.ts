// The About view's update button: checking, installing, renewing the tool archives and the
// relaunch, as a sequence of labelled states.
import { getErrorMessage } from '../../common/errors';
import { error, info } from '../../common/log';
import { updater } from '../../framework';

/** What the About view needs of the page's updater service. */
export interface UpdateService {
  /** Whether the last check found an update (the button then offers to install it). */
  hasUpdate(): boolean;
  /** Whether the installation names an update server at all. */
  enabled(): Promise<boolean>;
  startUpdateChecker(): Promise<void>;
  checkForUpdates(): Promise<boolean>;
  installAvailableUpdate(): Promise<void>;
  downloadLibraries(): Promise<void>;
  relaunch(): Promise<void>;
}

export type UpdateButtonState =
  | 'check'
  | 'install'
  | 'checking'
  | 'installing'
  | 'installed'
  | 'relaunching'
  | 'upToDate'
  | 'noServer'
  | 'elsewhere';

export const UPDATE_LABELS: Readonly<Record<UpdateButtonState, string>> = {
  check: 'Check for Updates',
  install: 'Install Updates',
  checking: 'Checking for updates...',
  installing: 'Installing Updates...',
  installed: 'Relaunch',
  relaunching: 'Relaunching...',
  upToDate: 'Already up to date!',
  noServer: 'No update server configured',
  elsewhere: 'Installing in another window',
};

/** How long "Already up to date!" (or the missing server) stays before the button can check again. */
export const UP_TO_DATE_MS = 3000;

/** The states in which pressing the button does something. */
export function isPressable(state: UpdateButtonState): boolean {
  return state === 'check' || state === 'install' || state === 'installed';
}

/**
 * Runs what a press does in `state`, reporting every state it passes through. A check that
 * finds nothing shows "Already up to date!" for three seconds, and an installation without an
 * update server says so for as long; a failed check or installation is logged and the button
 * offers a new check.
 */
export async function pressUpdateButton(
  state: UpdateButtonState,
  service: UpdateService,
  show: (state: UpdateButtonState) => void,
  wait: (ms: number) => Promise<void> = (ms) => new Promise((done) => setTimeout(done, ms)),
): Promise<void> {
  if (state === 'installed') {
    show('relaunching');
    try {
      await service.relaunch();
    } catch (failure) {
      error(`Error relaunching Vantorel: ${getErrorMessage(failure)}`);
      show('installed');
    }
    return;
  }
  if (!isPressable(state)) return;
  show('checking');
  try {
    // Without an update server a check finds nothing: that is no news of being up to date.
    if (!(await service.enabled())) {
      show('noServer');
      await wait(UP_TO_DATE_MS);
      show('check');
      return;
    }
    if (!(await service.checkForUpdates())) {
      show('upToDate');
      await wait(UP_TO_DATE_MS);
      show('check');
      return;
    }
    show('installing');
    await service.installAvailableUpdate();
    await service.downloadLibraries();
    show('installed');
  } catch (failure) {
    error(`Error updating Vantorel: ${getErrorMessage(failure)}`);
    // The program installs one update at a time: another window's installation runs.
    if (updater.isAlreadyInstalling(failure)) {
      show('elsewhere');
      await wait(UP_TO_DATE_MS);
    }
    show('check');
  }
}

/** Starts the page's hourly checker; the view does not wait for it or hear of its failures. */
export function startChecker(service: UpdateService): void {
  service.startUpdateChecker().catch((failure: unknown) => {
    info(`Update checker not started: ${getErrorMessage(failure)}`);
  });
}
