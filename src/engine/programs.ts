// The programs the engine starts, each with the one road a page takes to it: `run_bin` with its
// path in the tool library, or the shell plugin's named command (the grants in
// native/config/scopes/shell.json list the named ones). The archive that holds a program is
// what the job runner installs before a run that needs it.
import { commands, fs } from '../framework';
import { downloadLib, downloadWebp, libraryPath } from './library/toolLibrary';

/** `run_bin` starts the program by its path; a name is a named command of the shell plugin. */
type Road = 'run_bin' | `exec-${string}` | 'sips';

interface Program {
  /** The tool archive that holds it; none for the stand-ins of the resource folder. */
  readonly archive?: string;
  /** Its path inside the archive's folder. */
  readonly file?: string;
  readonly road: Road;
}

/** The WebP archive's name carries the processor architecture: `webp-x86_64`. */
const WEBP = 'webp';

export const PROGRAMS = {
  cwebp: { archive: WEBP, file: 'bin/cwebp', road: 'run_bin' },
  /** Turns a JPEG without a new encoding. */
  jpegtran: { archive: WEBP, file: 'bin/jpegtran', road: 'run_bin' },
  pngquant: { archive: 'pngquant', file: 'pngquant', road: 'run_bin' },
  jpegoptim: { archive: 'jpegoptim', file: 'jpegoptim', road: 'run_bin' },
  magick: { archive: 'magick', file: 'Magick.app/Contents/MacOS/magick', road: 'exec-magick' },
  /** Draws SVG drawings (librsvg): PNG at any size, PDF as vectors. */
  rsvgConvert: {
    archive: 'magick',
    file: 'Magick.app/Contents/MacOS/rsvg-convert',
    road: 'exec-rsvg-convert',
  },
  /** The system picture converter's conversion: six arguments, to png, jpg or jpeg only. */
  sips: { road: 'sips' },
  /** The system picture converter with any arguments (turns and mirrors). */
  sipsEdit: { road: 'exec-sips' },
  ffmpeg: { archive: 'ffmpeg', file: 'ffmpeg', road: 'exec-ffmpeg' },
  ffprobe: { archive: 'ffmpeg', file: 'ffprobe', road: 'exec-ffprobe' },
  ytDlp: { archive: 'yt-dlp_macos', file: 'yt-dlp_macos', road: 'exec-yt-dlp' },
  /** Ends a program and every process it started. */
  killAll: { archive: 'scripts', file: 'kill-all.sh', road: 'exec-kill-all' },
  gs: { archive: 'gs', file: 'gs', road: 'exec-gs' },
  pdftopng: { archive: 'xpdf', file: 'pdftopng', road: 'exec-pdftopng' },
  pdftoppm: { archive: 'xpdf', file: 'pdftoppm', road: 'exec-pdftoppm' },
  pdftohtml: { archive: 'xpdf', file: 'pdftohtml', road: 'exec-pdftohtml' },
  woff2: { archive: 'woff2', file: 'woff2_decompress', road: 'exec-woff2' },
  fontforge: {
    archive: 'fontforge',
    file: 'FontForge.app/Contents/MacOS/FontForge',
    road: 'exec-fontforge',
  },
} as const satisfies Record<string, Program>;

export type ProgramName = keyof typeof PROGRAMS;

const entry = (name: ProgramName): Program => PROGRAMS[name];

/** The name a program's named command goes by; `run_bin` programs have none. */
export function commandOf(name: ProgramName): string | undefined {
  const { road } = entry(name);
  return road === 'run_bin' ? undefined : road;
}

async function archiveOf(name: ProgramName): Promise<string | undefined> {
  const { archive } = entry(name);
  if (archive !== WEBP) return archive;
  return `${WEBP}-${await commands.getSystemArchitecture()}`;
}

/** The absolute path of a program of the tool library. */
export async function programPath(name: ProgramName): Promise<string> {
  const { file } = entry(name);
  const archive = await archiveOf(name);
  if (archive === undefined || file === undefined) {
    throw new Error(`${name} is no program of the tool library`);
  }
  return libraryPath(`${archive}/${file}`);
}

/** Whether the tool library holds the program. */
export async function hasProgram(name: ProgramName): Promise<boolean> {
  return fs.exists(await programPath(name));
}

/**
 * Installs the archives that hold `names`, each once, all at the same time. Programs of the
 * resource folder need nothing.
 */
export async function installPrograms(names: readonly ProgramName[]): Promise<void> {
  const archives = new Set<string>();
  for (const name of names) {
    const { archive } = entry(name);
    if (archive !== undefined) archives.add(archive);
  }
  await Promise.all(
    [...archives].map((archive) => (archive === WEBP ? downloadWebp() : downloadLib(archive))),
  );
}
