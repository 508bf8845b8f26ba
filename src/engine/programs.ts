// Where the programs of the tool library lie, and the names under which pages may start them.
import { commands } from '../framework';
import { libraryPath } from './library/toolLibrary';

export { libraryPath };

export const FFMPEG = 'ffmpeg/ffmpeg';
export const YT_DLP = 'yt-dlp_macos/yt-dlp_macos';
export const KILL_ALL = 'scripts/kill-all.sh';
export const PNGQUANT = 'pngquant/pngquant';
export const JPEGOPTIM = 'jpegoptim/jpegoptim';

/** cwebp of the WebP archive built for this machine's architecture. */
export async function cwebpPath(): Promise<string> {
  return libraryPath(`webp-${await commands.getSystemArchitecture()}/bin/cwebp`);
}

/** The named commands of the shell plugin that start the library's programs. */
export const PROGRAM = {
  magick: 'exec-magick',
  sips: 'sips',
  ffmpeg: 'exec-ffmpeg',
  ytDlp: 'exec-yt-dlp',
  killAll: 'exec-kill-all',
  gs: 'exec-gs',
  pdftopng: 'exec-pdftopng',
  pdftoppm: 'exec-pdftoppm',
  pdftohtml: 'exec-pdftohtml',
} as const;
