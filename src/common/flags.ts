// The flag shown beside a language: its code (the part before any "-") mapped to the flag of one
// region, written as that region's pair of regional-indicator symbols.

const REGIONS: Readonly<Record<string, string>> = {
  en: 'GB',
  es: 'ES',
  fr: 'FR',
  de: 'DE',
  it: 'IT',
  pt: 'PT',
  nl: 'NL',
  ru: 'RU',
  zh: 'CN',
  ja: 'JP',
  ko: 'KR',
  ar: 'SA',
  hi: 'IN',
  tr: 'TR',
  vi: 'VN',
  th: 'TH',
  id: 'ID',
  pl: 'PL',
  uk: 'UA',
  el: 'GR',
  sv: 'SE',
  no: 'NO',
  da: 'DK',
  fi: 'FI',
  cs: 'CZ',
  ro: 'RO',
  hu: 'HU',
  he: 'IL',
  sw: 'TZ',
  ph: 'PH',
  bg: 'BG',
  hr: 'HR',
  sr: 'RS',
  sk: 'SK',
  sl: 'SI',
  et: 'EE',
  lv: 'LV',
  lt: 'LT',
};

/** The emoji flag of a two-letter region code. */
const flagOf = (region: string): string =>
  String.fromCodePoint(...[...region].map((letter) => 0x1f1e6 + letter.charCodeAt(0) - 65));

export const flags: Readonly<Record<string, string>> = Object.fromEntries(
  Object.entries(REGIONS).map(([code, region]) => [code, flagOf(region)]),
);

/** The flag for a language code, by its part before the first "-"; none when there is none. */
export function flagFor(code: string): string | undefined {
  const [base = ''] = code.split('-');
  return Object.prototype.hasOwnProperty.call(flags, base) ? flags[base] : undefined;
}
