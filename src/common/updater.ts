// The page's updater service: an hourly check that downloads and installs a newer version
// silently (it runs from the next launch on), the explicit steps for the pages' update
// controls, and the fresh install of the tool archives after an update. Each page that loads
// this module gets one service and, from its creation, one hourly checker.
import { updater as platform } from '../framework';
import { downloadLib, downloadWebp } from '../tray/lib/commands/toolLibrary';
import { getErrorMessage } from './errors';
import { error, info } from './log';
import { isOnline } from './network';
import { tryDownload } from './tryDownload';

export const CHECK_PERIOD_MS = 3_600_000;

/** How the checker schedules its ticks; the end-to-end harness gives its own to skip the hour. */
export interface CheckerClock {
  every(periodMs: number, tick: () => void): void;
}

const realClock: CheckerClock = {
  every: (periodMs, tick) => void setInterval(tick, periodMs),
};

type CheckerState = 'idle' | 'starting' | 'running' | 'off';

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
    if (this.installing !== undefined) return this.installing;
    const update = this.available;
    if (update === null) return Promise.resolve();
    this.installing = install(update).finally(() => {
      this.installing = undefined;
    });
    return this.installing;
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

async function install(update: platform.Update): Promise<void> {
  info('Downloading update...');
  await update.download();
  info('Installing update...');
  await update.install();
  info('Update have been installed and will take effect upon the next launch.');
}

/** The tool archives an update renews, in the order they are installed. */
export const RENEWED_LIBRARIES: ReadonlyArray<{ name: string; install: () => Promise<void> }> = [
  { name: 'Video Downloader', install: () => downloadLib('yt-dlp_macos', true) },
  { name: 'Video/Audio Converter', install: () => downloadLib('ffmpeg', true) },
  { name: 'JPEG Optimizer', install: () => downloadLib('jpegoptim', true) },
  { name: 'Utility Scripts', install: () => downloadLib('scripts', true) },
  { name: 'PNG Optimizer', install: () => downloadLib('pngquant', true) },
  { name: 'ImageMagick', install: () => downloadLib('magick', true) },
  { name: 'WebP Converter', install: () => downloadWebp(true) },
];

/**
 * Installs the tool archives afresh, one after the other, so the tools match the new version.
 * `progress` hears each installed archive's share of the list (14, 29, ... 100); an archive that
 * cannot be installed is logged and skipped, and the tool keeps its installed copy. Never fails.
 */
export async function downloadLibraries(progress?: (value: number) => void): Promise<void> {
  info('Downloading libraries...');
  const count = RENEWED_LIBRARIES.length;
  for (const [index, library] of RENEWED_LIBRARIES.entries()) {
    info(`Downloading ${library.name}...`);
    try {
      const offline = await tryDownload(library.install);
      if (offline !== undefined) {
        error(offline);
        continue;
      }
      info(`Successfully downloaded ${library.name}`);
      progress?.(Math.round(((index + 1) / count) * 100));
    } catch (failure) {
      error(`Failed to download ${library.name}: ${getErrorMessage(failure)}`);
    }
  }
}

/** The page's one updater service; creating it starts its hourly checker. */
export const updater = new Updater();
void updater.startUpdateChecker();
