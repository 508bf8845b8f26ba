// The translation languages the user keeps: the list, the first list built from the user's
// country and system language, and the changes the column makes to it.
import { getLanguageLabel } from '../../common/languages';

export const TONES = ['Standard', 'Formal', 'Casual'] as const;
export type Tone = (typeof TONES)[number];

export interface Language {
  readonly code: string;
  /** Its place, from 1; rewritten at every save (the list's own order is what counts). */
  readonly order: number;
  readonly tone: Tone | null;
}

/** What finds an entry: its code and tone. */
export interface LanguageKey {
  readonly code: string;
  readonly tone: Tone | null;
}

/** The country a failed or useless answer of the geolocation service stands for. */
export const NO_COUNTRY = 'N/A';

/**
 * The label of a code; a code the table does not know (a country such as "us", "n/a", a system
 * language such as "zh") stands for itself, so no row or instruction reads "undefined".
 */
export const languageLabel = (code: string): string => getLanguageLabel(code) ?? code;

/**
 * The first list: English, the user's country, and the system language (its part before the
 * first "-") unless it is empty or already there.
 */
export function defaultLanguages(country: string, locale: string): Language[] {
  const list: Language[] = [
    { code: 'en', order: 1, tone: null },
    { code: country.toLowerCase(), order: 2, tone: null },
  ];
  const system = (locale.split('-')[0] ?? '').toLowerCase();
  if (system !== '' && !list.some((entry) => entry.code === system)) {
    list.push({ code: system, order: 3, tone: null });
  }
  return list;
}

const isTone = (value: unknown): value is Tone =>
  value === null || (TONES as readonly unknown[]).includes(value);

/** The stored list, when the store holds one: entries with a text code and a known tone. */
export function storedLanguages(value: unknown): Language[] | undefined {
  if (!Array.isArray(value)) return undefined;
  return value.flatMap((item: unknown): Language[] => {
    if (typeof item !== 'object' || item === null) return [];
    const { code, order, tone } = item as Record<string, unknown>;
    if (typeof code !== 'string' || code === '' || !isTone(tone ?? null)) return [];
    return [{ code, order: typeof order === 'number' ? order : 0, tone: (tone ?? null) as Tone }];
  });
}

/** Each entry's `order` set to its place in the list. */
export const numbered = (list: readonly Language[]): Language[] =>
  list.map((entry, index) => ({ ...entry, order: index + 1 }));

const indexOf = (list: readonly Language[], key: LanguageKey): number =>
  list.findIndex((entry) => entry.code === key.code && entry.tone === key.tone);

/** The list with the entry swapped with its neighbour; undefined when it cannot move. */
export function moveLanguage(
  list: readonly Language[],
  key: LanguageKey,
  direction: 'up' | 'down',
): Language[] | undefined {
  const at = indexOf(list, key);
  const to = direction === 'up' ? at - 1 : at + 1;
  const [from, other] = [list[at], list[to]];
  if (at < 0 || from === undefined || other === undefined) return undefined;
  const moved = [...list];
  moved[at] = other;
  moved[to] = from;
  return moved;
}

/** The list without the first entry of that code and tone. */
export function deleteLanguage(list: readonly Language[], key: LanguageKey): Language[] {
  const at = indexOf(list, key);
  return at < 0 ? [...list] : [...list.slice(0, at), ...list.slice(at + 1)];
}

/** The list with the first entry of `key` given the new code and tone, in its place. */
export function updateLanguage(
  list: readonly Language[],
  key: LanguageKey,
  change: LanguageKey,
): Language[] {
  const at = indexOf(list, key);
  return list.map((entry, index) => (index === at ? { ...entry, ...change } : entry));
}

/** The list with a new entry at its end; the same code and tone may be there already. */
export const addLanguage = (list: readonly Language[], entry: LanguageKey): Language[] => [
  ...list,
  { ...entry, order: list.length + 1 },
];
