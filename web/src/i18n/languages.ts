// The ten interface languages, their names in the language setting and their locales.
export const LANGUAGES = ['zh', 'en', 'ru', 'ja', 'fr', 'de', 'ko', 'it', 'es', 'ar'] as const;
export type Language = (typeof LANGUAGES)[number];

export const LANGUAGE_NAMES: Readonly<Record<Language, string>> = {
  zh: '简体中文',
  en: 'English',
  ru: 'Русский',
  ja: '日本語',
  fr: 'Français',
  de: 'Deutsch',
  ko: '한국어',
  it: 'Italiano',
  es: 'Español',
  ar: 'العربية',
};

export const isLanguage = (value: unknown): value is Language =>
  typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);

/** Locale for numbers and dates. */
export const localeOf = (language: Language): string => (language === 'zh' ? 'zh-CN' : language);

export const directionOf = (language: Language): 'rtl' | 'ltr' => (language === 'ar' ? 'rtl' : 'ltr');

/**
 * The language for a setting value: a supported code as is; otherwise the first preferred
 * language whose primary subtag is supported ("zh" when there are none), else English.
 */
export function resolveLanguage(value: unknown, preferred: readonly string[] = []): Language {
  if (isLanguage(value)) return value;
  const candidates = preferred.length ? preferred : ['zh'];
  for (const tag of candidates) {
    const primary = tag.split(/[-_]/)[0]?.toLowerCase();
    if (isLanguage(primary)) return primary;
  }
  return 'en';
}
