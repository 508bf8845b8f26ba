// Batch Rename's options and the new name of every listed file, as pure functions: the clock
// and the random source are given, so a preview can be checked exactly.

export type RenameAction =
  | 'add_prefix'
  | 'add_suffix'
  | 'replace_text'
  | 'remove_text'
  | 'remove_spaces'
  | 'random_uid';

export const ACTIONS: readonly { label: string; value: RenameAction }[] = [
  { label: 'Add prefix', value: 'add_prefix' },
  { label: 'Add suffix', value: 'add_suffix' },
  { label: 'Replace text', value: 'replace_text' },
  { label: 'Remove text', value: 'remove_text' },
  { label: 'Remove spaces', value: 'remove_spaces' },
  { label: 'Random short UID', value: 'random_uid' },
];

export const TEMPLATES = [
  { label: 'Date', token: '{{date}}' },
  { label: 'Time', token: '{{time}}' },
  { label: 'File number', token: '{{file_number}}' },
] as const;

export const FILE_NUMBER = '{{file_number}}';
export const MIN_DIGITS = 1;
export const MAX_DIGITS = 10;

export interface RenameOptions {
  readonly action: RenameAction;
  /** The prefix, the suffix, or the replacement. */
  readonly input: string;
  /** The words to remove or to replace. */
  readonly match: readonly string[];
  /** The width of the file number. */
  readonly digits: number;
}

export const RENAME_DEFAULTS: RenameOptions = {
  action: 'add_prefix',
  input: '',
  match: [],
  digits: 3,
};

/** A file name as stem and extension: split at its last "."; no "." gives no extension. */
export function splitName(fileName: string): { name: string; ext: string } {
  const dot = fileName.lastIndexOf('.');
  if (dot < 0) return { name: fileName, ext: '' };
  return { name: fileName.slice(0, dot), ext: fileName.slice(dot + 1) };
}

/** Whether the action has what it needs to rename anything. */
export function actionReady(options: RenameOptions): boolean {
  switch (options.action) {
    case 'add_prefix':
    case 'add_suffix':
      return options.input !== '';
    case 'remove_text':
      return options.match.length > 0;
    case 'replace_text':
      return options.match.length > 0 && options.input !== '';
    case 'remove_spaces':
    case 'random_uid':
      return true;
  }
}

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

/** A random short id: 13 digits and lower-case letters. */
export function randomShortId(): string {
  let id = '';
  while (id.length < 13) {
    for (const byte of crypto.getRandomValues(new Uint8Array(16))) {
      // 252 = 7 x 36: the bytes above it would favour the first letters.
      if (byte < 252 && id.length < 13) id += BASE36[byte % 36];
    }
  }
  return id;
}

/** Every occurrence of each word, word by word in order, exactly as written. */
const replaceWords = (name: string, words: readonly string[], by: string): string =>
  words.reduce((text, word) => (word === '' ? text : text.split(word).join(by)), name);

function applyAction(name: string, options: RenameOptions, random: () => string): string {
  const { action, input, match } = options;
  switch (action) {
    case 'add_prefix':
      return input === '' ? name : input + name;
    case 'add_suffix':
      return input === '' ? name : name + input;
    case 'replace_text':
      return match.length === 0 ? name : replaceWords(name, match, input);
    case 'remove_text':
      return match.length === 0 ? name : replaceWords(name, match, '');
    case 'remove_spaces':
      return name.replace(/\s+/g, '');
    case 'random_uid':
      return random();
  }
}

const two = (value: number): string => String(value).padStart(2, '0');

/** The local date as "YYYY-MM-DD" and the local time as "HH:mm:ss". */
export function dateAndTime(now: Date): { date: string; time: string } {
  return {
    date: `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`,
    time: `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`,
  };
}

function fillTemplates(text: string, index: number, digits: number, now: Date): string {
  if (!text.includes('{{')) return text;
  const { date, time } = dateAndTime(now);
  const width = Math.min(MAX_DIGITS, Math.max(MIN_DIGITS, Math.trunc(digits) || MIN_DIGITS));
  return text
    .split('{{date}}')
    .join(date)
    .split('{{time}}')
    .join(time)
    .split(FILE_NUMBER)
    .join(String(index).padStart(width, '0'));
}

/**
 * The new file name of every listed file name, in list order: the action applied to its stem,
 * the templates filled (the file number is its place in the list, from 0), and its extension.
 */
export function previewNames(
  fileNames: readonly string[],
  options: RenameOptions,
  now: Date,
  random: () => string = randomShortId,
): string[] {
  return fileNames.map((fileName, index) => {
    const { name } = splitName(fileName);
    const renamed = fillTemplates(applyAction(name, options, random), index, options.digits, now);
    // The "." and the extension as they stand: a name ending in "." keeps it.
    return renamed + fileName.slice(name.length);
  });
}

/**
 * Why a new file name cannot be given, or undefined when it can: it must name one entry of the
 * file's own folder, so no "/" (which would move the file elsewhere) and no NUL.
 */
export function nameProblem(fileName: string): string | undefined {
  if (fileName.includes('/')) return 'The new name contains "/".';
  if (fileName.includes('\0')) return 'The new name contains a NUL character.';
  if (fileName === '' || fileName === '.' || fileName === '..') {
    return 'The new name is empty.';
  }
  return undefined;
}
