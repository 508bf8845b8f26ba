// The user's files as the log names them. The log travels with bug reports, so it says what
// kind of file a line is about (its extension) but never its name or where it lies. The pages
// name the files they take in here; every log line is then cleared of them, and of other files
// in their folders (a result's name, a temporary copy), whatever line or program words carry
// them.

/** Stands for a folder of the user's in the log. */
export const LOGGED_FOLDER = '<folder>';

// A short run of letters and digits after the last "." of a name: anything longer is part of
// the name, not a kind of file, and would tell too much.
const EXTENSION = /\.([A-Za-z0-9]{1,5})$/;

/** A file of the user's as the log names it: "<file>.jpg", or "<file>" without an extension. */
export function loggedPath(path: string): string {
  const name = path.slice(path.lastIndexOf('/') + 1);
  const extension = EXTENSION.exec(name)?.[1];
  return extension === undefined ? '<file>' : `<file>.${extension}`;
}

const folderOf = (path: string): string => path.slice(0, Math.max(path.lastIndexOf('/'), 0));

const escaped = (text: string): string => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// What follows a folder's "/" up to the end of the name: to the first extension that a blank,
// a quote, a colon, a sentence's end or the end of the text follows (names may hold blanks),
// else to the next blank or quote.
const CHILD = String.raw`(?:[^/\n'"]*?\.[A-Za-z0-9]{1,5}(?=$|[\s'":,;)\]]|\.(?![A-Za-z0-9]))|[^/\s'"]*)`;

/** The places `text` is cleared of. */
export interface LogPlaces {
  /** Files of the user's: replaced whole. */
  readonly files: readonly string[];
  /** Folders whose files are the user's (and the folders of `files`): "<folder>". */
  readonly folders: readonly string[];
}

/**
 * `text` with each file of `places` replaced as `loggedPath` names it, then each other file
 * in one of their folders (or below), then each folder itself, then the files' names alone:
 * the longest first, so a file inside a folder reads as the file.
 */
export function withoutPaths(text: string, places: LogPlaces): string {
  const byLength = (paths: Iterable<string>): string[] =>
    [...new Set(paths)].filter((path) => path.length > 1).sort((a, b) => b.length - a.length);
  let result = text;
  for (const file of byLength(places.files)) result = result.split(file).join(loggedPath(file));
  const folders = byLength([...places.folders, ...places.files.map(folderOf)]);
  if (folders.length > 0) {
    // A place begins where a path may: not inside an address or another path.
    const any = `(?<![\\w.~:/-])(?:${folders.map(escaped).join('|')})`;
    const within = new RegExp(`${any}(?:/${CHILD})+`, 'g');
    result = result.replace(within, (found) => loggedPath(found));
    result = result.replace(new RegExp(`${any}(?![^/\\s'":,;)\\]])`, 'g'), LOGGED_FOLDER);
  }
  // A file's name alone, as a row or a program may name it.
  const names = places.files
    .map((file) => file.slice(file.lastIndexOf('/') + 1))
    .filter((name) => EXTENSION.test(name));
  for (const name of byLength(names)) result = result.split(name).join(loggedPath(name));
  return result;
}

const files = new Set<string>();
const folders = new Set<string>();

/**
 * Names files of the user's that this page handles (listed, picked, handed over) and folders
 * where their results go: no later log line shows them.
 */
export function hideFromLog(paths: {
  files?: readonly string[];
  folders?: readonly string[];
}): void {
  for (const file of paths.files ?? []) if (file.startsWith('/')) files.add(file);
  for (const folder of paths.folders ?? []) if (folder.startsWith('/')) folders.add(folder);
}

/** `text` cleared of every place named to `hideFromLog` so far. */
export function withoutUserPaths(text: string): string {
  if (files.size === 0 && folders.size === 0) return text;
  return withoutPaths(text, { files: [...files], folders: [...folders] });
}
