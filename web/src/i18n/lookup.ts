// Text lookup: the language's entry, else English, else the key; then shortcuts and placeholders.
import { formatText, type Parameters } from './format';
import { localeOf, type Language } from './languages';
import { spellShortcut } from './shortcut';

export type Tables = Readonly<Partial<Record<Language, Readonly<Partial<Record<string, string>>>>>>;

export function lookup(tables: Tables, language: Language, key: string, parameters: Parameters | undefined,
  macGlyphs: boolean): string {
  let text = tables[language]?.[key] ?? tables.en?.[key] ?? key;
  if (key === 'ui.shortcutHint') text = spellShortcut(text, macGlyphs);
  return parameters ? formatText(text, parameters, localeOf(language), language === 'ar') : text;
}
