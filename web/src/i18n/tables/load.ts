// The tables a page fetches when it needs them: every language but English (the fallback of every
// lookup, always present) is a chunk of its own, so a page evaluates one table, not ten.
import type { Language } from '../languages';
import type { Table } from './en';

export const LOADERS: Readonly<Record<Exclude<Language, 'en'>, () => Promise<Table>>> = {
  zh: () => import('./zh').then((table) => table.zh),
  ru: () => import('./ru').then((table) => table.ru),
  ja: () => import('./ja').then((table) => table.ja),
  fr: () => import('./fr').then((table) => table.fr),
  de: () => import('./de').then((table) => table.de),
  ko: () => import('./ko').then((table) => table.ko),
  it: () => import('./it').then((table) => table.it),
  es: () => import('./es').then((table) => table.es),
  ar: () => import('./ar').then((table) => table.ar),
};
