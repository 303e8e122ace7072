// Localisation of the pages: ten languages, lookup with placeholders, shortcut spelling.
export * from './languages';
export * from './format';
export * from './shortcut';
export * from './lookup';
export * from './i18n';
export type { TranslationKey, Table } from './tables/en';
