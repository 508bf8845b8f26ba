// The fresh install of the tool archives after an update, so the tools match the new version.
import { getErrorMessage } from '../../common/errors';
import { error, info } from '../../common/log';
import { tryDownload } from '../../common/tryDownload';
import { downloadLib, downloadWebp } from './toolLibrary';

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
