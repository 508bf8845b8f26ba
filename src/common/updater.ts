// The page's updater service: an hourly check that downloads and installs a newer version
// silently (it runs from the next launch on), the explicit steps for the pages' update
// controls. Each page that loads this module gets one service and, from its creation, one hourly
// checker.
import { updater as platform } from '../framework';
import { info } from './log';
import { isOnline } from './network';

export const CHECK_PERIOD_MS = 3_600_000;

/** How the checker schedules its ticks; the end-to-end harness gives its own to skip the hour. */
export interface CheckerClock {
  every(periodMs: number, tick: () => void): void;
}

const realClock: CheckerClock = {
  every: (periodMs, tick) => void setInterval(tick, periodMs),
};

type CheckerState = 'idle' | 'starting' | 'running' | 'off';

/** What an installation needs of an update. */
export interface Installable {
  downloadAndInstall(onEvent?: (event: platform.DownloadEvent) => void): Promise<void>;
}

export class Updater {
  private available: platform.Update | null = null;
  private checker: CheckerState = 'idle';
  private installing: Promise<void> | undefined;
  private readonly listeners = new Set<(update: platform.Update | null) => void>();

  constructor(private readonly clock: CheckerClock = realClock) {}

  /** The update the last check found; null before the first check and when it found none. */
  get update(): platform.Update | null {
    return this.available;
  }

  /** Calls `listener` whenever a check stores its answer; returns the unsubscribe. */
  onUpdate(listener: (update: platform.Update | null) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Starts the hourly checker unless it runs or is being started. Offline, nothing starts and a
   * later call tries again; an installation without an update server has no checker at all and
   * says nothing about it. Never fails.
   */
  async startUpdateChecker(): Promise<void> {
    if (this.checker !== 'idle') return;
    this.checker = 'starting';
    try {
      if (!(await platform.isEnabled())) {
        this.checker = 'off';
        return;
      }
      if (!(await isOnline())) {
        info('No network connection. Skipping update checker.');
        this.checker = 'idle';
        return;
      }
    } catch {
      this.checker = 'idle';
      return;
    }
    info('Starting update checker...');
    this.checker = 'running';
    this.clock.every(CHECK_PERIOD_MS, () => void this.tick());
  }

  /** Asks for a newer version and keeps the answer; true when one is offered. */
  async checkForUpdates(): Promise<boolean> {
    // Without an update server there is never an update, and nothing to complain about.
    const found = (await platform.isEnabled()) ? await platform.check() : null;
    this.available = found;
    for (const listener of [...this.listeners]) listener(found);
    if (found !== null) info('Update available');
    return found !== null;
  }

  /**
   * Downloads and installs the update the last check found, for the next launch; nothing when
   * there is none. A call while an installation runs joins it, so the hourly tick and a page's
   * button never stage one package twice.
   */
  installAvailableUpdate(): Promise<void> {
    const update = this.available;
    if (this.installing === undefined && update === null) return Promise.resolve();
    return this.installUpdate(update);
  }

  /**
   * Downloads and installs `update` for the next launch, reporting the download to `onEvent`.
   * One installation at a time in the page: a call while one runs (the tool window's prompt,
   * its About pane, the hourly tick) joins it, and its download events go to the first caller.
   */
  installUpdate(
    update: Installable | null,
    onEvent?: (event: platform.DownloadEvent) => void,
  ): Promise<void> {
    if (this.installing !== undefined) return this.installing;
    if (update === null) return Promise.resolve();
    this.installing = install(update, onEvent).finally(() => {
      this.installing = undefined;
    });
    return this.installing;
  }

  /** Whether an installation is running in the page. */
  get isInstalling(): boolean {
    return this.installing !== undefined;
  }

  // A failed check or install ends the tick quietly: the next one comes an hour later.
  private async tick(): Promise<void> {
    try {
      await this.checkForUpdates();
    } catch {
      return;
    }
    this.installAvailableUpdate().catch(() => undefined);
  }
}

// One call from the download to the staged package: the program refuses a second installation
// while it runs, from this page or from another window.
async function install(
  update: Installable,
  onEvent?: (event: platform.DownloadEvent) => void,
): Promise<void> {
  info('Downloading update...');
  await update.downloadAndInstall((event) => {
    onEvent?.(event);
    if (event.event === 'Finished') info('Installing update...');
  });
  info('Update have been installed and will take effect upon the next launch.');
}

/** The page's one updater service; creating it starts its hourly checker. */
export const updater = new Updater();
void updater.startUpdateChecker();
