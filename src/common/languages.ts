// The languages a text can be translated to: label and code, in the order the dialog lists them.

export interface LanguageEntry {
  readonly label: string;
  readonly code: string;
}

export const languages: readonly LanguageEntry[] = [
  { label: 'English', code: 'en' },
  { label: 'Spanish', code: 'es' },
  { label: 'French', code: 'fr' },
  { label: 'German', code: 'de' },
  { label: 'Italian', code: 'it' },
  { label: 'Portuguese', code: 'pt' },
  { label: 'Dutch', code: 'nl' },
  { label: 'Russian', code: 'ru' },
  { label: 'Chinese (Simplified)', code: 'zh-CN' },
  { label: 'Chinese (Traditional)', code: 'zh-TW' },
  { label: 'Japanese', code: 'ja' },
  { label: 'Korean', code: 'ko' },
  { label: 'Arabic', code: 'ar' },
  { label: 'Hindi', code: 'hi' },
  { label: 'Bengali', code: 'bn' },
  { label: 'Turkish', code: 'tr' },
  { label: 'Vietnamese', code: 'vi' },
  { label: 'Thai', code: 'th' },
  { label: 'Indonesian', code: 'id' },
  { label: 'Polish', code: 'pl' },
  { label: 'Ukrainian', code: 'uk' },
  { label: 'Greek', code: 'el' },
  { label: 'Swedish', code: 'sv' },
  { label: 'Norwegian', code: 'no' },
  { label: 'Danish', code: 'da' },
  { label: 'Finnish', code: 'fi' },
  { label: 'Czech', code: 'cs' },
  { label: 'Romanian', code: 'ro' },
  { label: 'Hungarian', code: 'hu' },
  { label: 'Hebrew', code: 'he' },
  { label: 'Swahili', code: 'sw' },
  { label: 'Malay', code: 'ms' },
  { label: 'Tagalog', code: 'tl' },
  { label: 'Urdu', code: 'ur' },
  { label: 'Persian', code: 'fa' },
  { label: 'Tamil', code: 'ta' },
  { label: 'Telugu', code: 'te' },
  { label: 'Marathi', code: 'mr' },
  { label: 'Gujarati', code: 'gu' },
  { label: 'Kannada', code: 'kn' },
  { label: 'Malayalam', code: 'ml' },
  { label: 'Filipino', code: 'ph' },
];

/** The label of the language whose code is exactly `code` ("zh" has none, "zh-CN" has). */
export const getLanguageLabel = (code: string): string | undefined =>
  languages.find((language) => language.code === code)?.label;
