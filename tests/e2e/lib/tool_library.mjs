// The tool library of a test profile. The archives the build makes from Debian's programs are
// unpacked when the build has them (libraries/ beside the program); until then each program
// is a wrapper that execs the Debian program by absolute path, as those archives do.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { IDENTIFIER, programPath } from './program.mjs';

const WRAPPED = {
  'webp-x86_64/bin/cwebp': '/usr/bin/cwebp',
  'pngquant/pngquant': '/usr/bin/pngquant',
  'jpegoptim/jpegoptim': '/usr/bin/jpegoptim',
  'ffmpeg/ffmpeg': '/usr/bin/ffmpeg',
  'ffmpeg/ffprobe': '/usr/bin/ffprobe',
  'yt-dlp_macos/yt-dlp_macos': '/usr/bin/yt-dlp',
  'gs/gs': '/usr/bin/gs',
  'xpdf/pdftoppm': '/usr/bin/pdftoppm',
};

const SCRIPTS = {
  'magick/Magick.app/Contents/MacOS/magick': `[ "$1" = convert ] && shift
exec /usr/bin/convert-im6.q16 "$@"`,
  'xpdf/pdftopng': 'exec /usr/bin/pdftoppm -png "$@"',
  'xpdf/pdftohtml': `pdf="$1"; folder="$2"
[ -e "$folder" ] && exit 2
/usr/bin/mkdir -- "$folder" && cd -- "$folder" && exec /usr/bin/pdftohtml -q "$pdf" index`,
  'scripts/kill-all.sh': `case "$1" in ''|*[!0-9]*|0|1) exit 2 ;; esac
kill -KILL -- "-$1" 2>/dev/null; kill -KILL "$1" 2>/dev/null; exit 0`,
};

/** Installs every program of the library below the profile's app-data folder. */
export function installToolLibrary(profile) {
  const library = join(profile.data, IDENTIFIER, 'lib');
  const archives = join(dirname(programPath()), 'libraries');
  if (existsSync(archives) && readdirSync(archives).some((name) => name.endsWith('.tar.gz'))) {
    for (const file of readdirSync(archives).filter((name) => name.endsWith('.tar.gz'))) {
      const target = join(library, file.slice(0, -'.tar.gz'.length));
      mkdirSync(target, { recursive: true });
      execFileSync('tar', ['-xzf', join(archives, file), '-C', target]);
    }
    return library;
  }
  const write = (relative, body) => {
    const path = join(library, relative);
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, `#!/bin/sh\n${body}\n`, { mode: 0o755 });
  };
  for (const [relative, program] of Object.entries(WRAPPED))
    write(relative, `exec ${program} "$@"`);
  for (const [relative, body] of Object.entries(SCRIPTS)) write(relative, body);
  return library;
}
