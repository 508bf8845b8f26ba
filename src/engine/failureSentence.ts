// What a user reads of a failure: one plain sentence of what went wrong and what to do, chosen
// by what the engine knows of it (what went wrong, how the program ended, the system's error
// number of a file operation), never by the words a program wrote. The program's own words go
// to the row's tooltip and to the log, with the places on the user's disk replaced.
import { fs, path } from '../framework';
import { getTempDir } from '../common/tempFiles';
import { RunFailure, type Problem } from './failure';

/** What a program reads, as the sentence of a damaged input names it. */
const SUBJECTS: Readonly<Record<string, string>> = {
  magick: 'a picture',
  sips: 'a picture',
  sipsEdit: 'a picture',
  cwebp: 'a picture',
  jpegtran: 'a picture',
  pngquant: 'a picture',
  jpegoptim: 'a picture',
  rsvgConvert: 'an SVG drawing',
  ffmpeg: 'a video or sound file',
  ffprobe: 'a video or sound file',
  gs: 'a PDF',
  pdftopng: 'a PDF',
  pdftoppm: 'a PDF',
  pdftohtml: 'a PDF',
  woff2: 'a font',
  fontforge: 'a font',
};

const SENTENCES: Readonly<Record<Exclude<Problem, 'damaged'>, string>> = {
  'too-large': 'This picture has more pixels than Vantorel can process.',
  unreadable: 'This file cannot be read: check that you may open it.',
  gone: 'This file is no longer there: it was moved or removed.',
  'folder-denied': 'The output folder cannot be written: choose another folder.',
  'folder-missing': 'The output folder does not exist: choose another folder.',
  'no-space': 'Not enough space on the disk: free some space and try again.',
  'name-too-long': 'The name of the output is too long for its folder: shorten the file name.',
  limits: 'This file needs more memory or time than a conversion may take.',
  empty: 'The result would be empty: this file has nothing to show.',
};

/** When nothing more is known: the detail in the tooltip says what the program said. */
export const UNKNOWN_FAILURE = 'This file could not be processed.';

const damaged = (subject: string): string => `This file is damaged or is not ${subject}.`;

/**
 * The sentence a row shows for `failure`. `subject` names what the tool reads ("a picture")
 * where the failing program does not tell.
 */
export function failureSentence(failure: RunFailure, subject?: string): string {
  if (failure.shown !== undefined) return failure.shown;
  const named = failure.program === undefined ? undefined : SUBJECTS[failure.program];
  const what = named ?? subject ?? 'a file of its kind';
  if (failure.problem === 'damaged') return damaged(what);
  if (failure.problem !== undefined) return SENTENCES[failure.problem];
  switch (failure.kind) {
    // The program read the input and could not make anything of it.
    case 'exit':
    case 'output':
      return damaged(what);
    // Ended by the system: the limits of memory and time, as a rule.
    case 'signal':
      return SENTENCES.limits;
    case 'cancelled':
      return 'Stopped';
    default:
      return UNKNOWN_FAILURE;
  }
}

// The system's error numbers a file operation of the engine can meet (Linux's numbering).
const EPERM = 1;
const ENOENT = 2;
const EACCES = 13;
const ENOTDIR = 20;
const EFBIG = 27;
const ENOSPC = 28;
const EROFS = 30;
const ENAMETOOLONG = 36;
const EDQUOT = 122;

/**
 * What a failed file operation on the output side (holding a name in the output folder, moving
 * the result there, writing a temporary file) tells; none when it tells nothing plain.
 */
export function outputProblem(failure: unknown): Problem | undefined {
  if (failure instanceof RunFailure) return failure.problem;
  if (fs.isForbidden(failure)) return 'folder-denied';
  switch (fs.osErrorOf(failure)) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 'no-space';
    case EACCES:
    case EPERM:
    case EROFS:
      return 'folder-denied';
    case ENOENT:
    case ENOTDIR:
      return 'folder-missing';
    case ENAMETOOLONG:
      return 'name-too-long';
    default:
      return undefined;
  }
}

/** What a failed read of an input tells; none when it tells nothing plain. */
export function inputProblem(failure: unknown): Problem | undefined {
  if (failure instanceof RunFailure) return failure.problem;
  if (fs.isForbidden(failure)) return 'unreadable';
  switch (fs.osErrorOf(failure)) {
    case ENOENT:
    case ENOTDIR:
      return 'gone';
    case EACCES:
    case EPERM:
      return 'unreadable';
    case ENOSPC:
    case EDQUOT:
      return 'no-space';
    default:
      return undefined;
  }
}

/** `failure` as a `RunFailure` with what `classify` reads of it. */
export function classified(
  failure: unknown,
  classify: (failure: unknown) => Problem | undefined,
): RunFailure {
  const problem = classify(failure);
  const run = RunFailure.from(failure);
  return problem === undefined ? run : run.withProblem(problem);
}

/** A place on the user's disk and the word that stands for it in a detail. */
export type Place = readonly [path: string, placeholder: string];

const ASSET_ADDRESS = /vtlasset:\/\/\S*/g;

/**
 * The program's or the file service's words of `failure`, for the tooltip and the log: each
 * place replaced by its placeholder (the longest first, so a file inside a folder reads as the
 * file), the page's own addresses of files too. Empty error output reads as nothing said.
 */
export function failureDetail(failure: RunFailure, places: readonly Place[]): string {
  let text = saidBy(failure).replace(ASSET_ADDRESS, '<file>');
  const ordered = [...places]
    .filter(([path]) => path.length > 1)
    .sort(([a], [b]) => b.length - a.length);
  for (const [path, placeholder] of ordered) text = text.split(path).join(placeholder);
  return text;
}

/** What the failing program wrote, or how it ended when it wrote nothing; else the message. */
function saidBy(failure: RunFailure): string {
  const { program, end } = failure;
  if (program === undefined || failure.kind === 'start') return failure.message;
  if (end.stderr.trim() !== '') return `${program}: ${end.stderr.trim()}`;
  if (end.code !== null && end.code !== 0) return `${program} ended with exit code ${end.code}.`;
  if (end.signal !== null) return `${program} was ended by signal ${end.signal}.`;
  return failure.message;
}

const folderOf = (file: string): string => file.slice(0, Math.max(file.lastIndexOf('/'), 0));

/**
 * The places a detail of the jobs of `inputs` may name: each input ("<input>") and its folder
 * ("<folder>"), the temporary folder ("<temp>") and the home folder ("~"). A place that cannot
 * be found is left out.
 */
export async function placesOf(inputs: readonly string[]): Promise<Place[]> {
  const places: Place[] = inputs.flatMap((input): Place[] => [
    [input, '<input>'],
    [folderOf(input), '<folder>'],
  ]);
  const [temp, home] = await Promise.all([
    getTempDir().catch(() => ''),
    path.homeDir().catch(() => ''),
  ]);
  if (temp !== '') places.push([temp, '<temp>']);
  if (home !== '') places.push([home, '~']);
  return places;
}

/**
 * Why an original the user wanted gone is still there, as the end of the sentence "The original
 * could not be removed": ": " and the reason, or "." when none is plain.
 */
export function removalReason(failure: unknown): string {
  switch (fs.osErrorOf(failure)) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ': it or its folder is protected against changes.';
    case ENOENT:
      return ': it was moved or removed meanwhile.';
    default:
      return fs.isForbidden(failure) ? ': its folder is out of reach.' : '.';
  }
}
