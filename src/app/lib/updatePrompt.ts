// The tool window's update prompt, apart from its drawing: whether to ask at all, the check,
// and the installation that fills the progress bar, the download its first half and the fresh
// tool archives its second.
import { updater } from '../../framework';
import { getErrorMessage } from '../../common/errors';
import { error, info } from '../../common/log';
import { downloadLibraries } from '../../engine/library/renew';
import { showNotification } from '../../common/windows';
import { updater as pageUpdater } from '../../common/updater';

/** Local storage: "true" once the user chose "Later" on an offer; then no tool window asks. */
export const CHECK_LATER_KEY = 'checkLater';

export const INSTALLED_TITLE = 'Vantorel';
export const INSTALLED_MESSAGE =
  'Installation complete. Please restart Vantorel to apply the updates.';

type DownloadEvent = updater.DownloadEvent;

/** What the prompt needs of an offered update. */
export interface PromptUpdate {
  readonly available: boolean;
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
}

export interface PromptServices {
  enabled(): Promise<boolean>;
  check(): Promise<PromptUpdate | null>;
  /**
   * Downloads and installs `update`, or joins the installation already running in the page
   * (the About pane's, the hourly one): one installation at a time.
   */
  install(update: PromptUpdate, onEvent: (event: DownloadEvent) => void): Promise<void>;
  downloadLibraries(progress: (value: number) => void): Promise<void>;
  notify(title: string, message: string): void;
}

export const platformServices: PromptServices = {
  enabled: () => updater.isEnabled(),
  check: () => updater.check(),
  install: (update, onEvent) => pageUpdater.installUpdate(update, onEvent),
  downloadLibraries,
  notify: showNotification,
};

export function checksLater(): boolean {
  return localStorage.getItem(CHECK_LATER_KEY) === 'true';
}

export function setCheckLater(later: boolean): void {
  localStorage.setItem(CHECK_LATER_KEY, later ? 'true' : 'false');
}

/**
 * The update to offer when the window opens, or null: none after "Later", none without an
 * update server, none when the check finds nothing or fails (nothing is shown then).
 */
export async function findOffer(services: PromptServices): Promise<PromptUpdate | null> {
  if (checksLater()) return null;
  try {
    if (!(await services.enabled())) return null;
    console.info('Checking for updates...');
    const update = await services.check();
    if (update === null) return null;
    console.info('Update available!');
    return update.available ? update : null;
  } catch {
    return null;
  }
}

/** How an installation from the prompt ended: another window's installation stops this one. */
export type InstallOutcome = 'installed' | 'failed' | 'elsewhere';

/**
 * Downloads and installs `update`, then renews the tool archives, reporting the bar's value to
 * `show`: the download 0-50 (by received bytes; without a known length the bar slides until the
 * download ends), the archives 50-100. A failure is logged.
 */
export async function installOffer(
  update: PromptUpdate,
  services: PromptServices,
  show: (progress: number) => void,
): Promise<InstallOutcome> {
  try {
    let total = 0;
    let received = 0;
    let downloaded = false;
    await services.install(update, (event) => {
      if (event.event === 'Started') {
        info('Downloading started.');
        total = event.data.contentLength ?? 0;
      } else if (event.event === 'Progress') {
        received += event.data.chunkLength;
        if (total > 0) show(Math.round((Math.min(received, total) / total) * 50));
      } else {
        downloaded = true;
        show(50);
        info('Downloading completed.');
        info('Installing updates...');
      }
    });
    // Joined to an installation the About pane started: its download was not ours to follow.
    if (!downloaded) show(50);
    await services.downloadLibraries((value) => show(Math.round(50 + value / 2)));
    services.notify(INSTALLED_TITLE, INSTALLED_MESSAGE);
    show(100);
    return 'installed';
  } catch (failure) {
    error(`Error installing updates: ${getErrorMessage(failure)}`);
    return updater.isAlreadyInstalling(failure) ? 'elsewhere' : 'failed';
  }
}
