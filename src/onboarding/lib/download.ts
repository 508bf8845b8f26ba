// The onboarding's download step: the tool archives in groups, one archive at a time, and the
// default settings at the end. A failure stops at its group; "Try again" starts there.
import { DEFAULT_SETTINGS } from '../../common/settings';
import { isSpecialUser } from '../../common/specialUsers';
import { store } from '../../common/store';
import { OFFLINE_MESSAGE } from '../../common/tryDownload';

/** The WebP archive, whose name carries the processor architecture. */
export const WEBP = 'webp';

export interface PackageGroup {
  readonly message: string;
  /** Tool-library archive names, in order; `WEBP` stands for the WebP archive. */
  readonly archives: readonly string[];
}

export const PACKAGE_GROUPS: readonly PackageGroup[] = [
  { message: 'Installing Image Converter...', archives: [WEBP, 'magick'] },
  { message: 'Installing PNG Optimizer...', archives: ['pngquant'] },
  { message: 'Installing JPEG Optimizer...', archives: ['jpegoptim'] },
  { message: 'Installing Youtube Downloader...', archives: ['yt-dlp_macos'] },
  { message: 'Installing Video/Audio Converter and Optimizer...', archives: ['ffmpeg'] },
  // FontForge is fetched only once woff2 is in: a failure stops the group before it.
  { message: 'Installing Font Converter...', archives: ['woff2', 'fontforge'] },
  { message: 'Downloading utility scripts...', archives: ['scripts'] },
];

export const FAILED_MESSAGE = 'Failed to download required libraries. Please try again later.';
export const WRITING_MESSAGE = 'Writing Default Config...';

export interface DownloadServices {
  isOnline(): Promise<boolean>;
  /** Runs one install under the download retry; gives the offline text after a last failure offline. */
  tryDownload(install: () => Promise<unknown>): Promise<string | undefined>;
  /** Installs one archive into the tool library (at once when it is there already). */
  install(archive: string): Promise<void>;
  writeDefaultSettings(): Promise<void>;
}

export interface DownloadView {
  /** The number (1 to 7) of the group being installed. */
  setStep(step: number): void;
  setMessage(message: string): void;
  setError(error: string): void;
}

/**
 * Installs the groups from `fromStep` on, then writes the default settings. Resolves true when
 * everything is in place, false when it stopped on an error (shown through `view`).
 */
export async function runDownload(
  fromStep: number,
  services: DownloadServices,
  view: DownloadView,
): Promise<boolean> {
  if (!(await services.isOnline())) {
    view.setError(OFFLINE_MESSAGE);
    return false;
  }
  try {
    for (let step = fromStep; step <= PACKAGE_GROUPS.length; step++) {
      const group = PACKAGE_GROUPS[step - 1];
      if (group === undefined) break;
      view.setStep(step);
      view.setMessage(group.message);
      for (const archive of group.archives) {
        const offline = await services.tryDownload(() => services.install(archive));
        if (offline !== undefined) {
          view.setError(offline);
          return false;
        }
      }
    }
    view.setMessage(WRITING_MESSAGE);
    await services.writeDefaultSettings();
    return true;
  } catch {
    view.setError(FAILED_MESSAGE);
    view.setMessage('');
    return false;
  }
}

/** The folder, below the Desktop, that listed users keep their temporary files in. */
export const SPECIAL_TEMP_FOLDER = 'vantorel-temp';

/**
 * Stores the default settings; a listed user's temporary folder goes on the Desktop (made when
 * first used).
 */
export async function writeDefaultSettings(desktopDir: () => Promise<string>): Promise<void> {
  const name = await store.get('name');
  const tempFolder = isSpecialUser(name)
    ? `${(await desktopDir()).replace(/\/+$/, '')}/${SPECIAL_TEMP_FOLDER}`
    : DEFAULT_SETTINGS.tempFolder;
  await store.set('settings', { ...DEFAULT_SETTINGS, tempFolder });
}
