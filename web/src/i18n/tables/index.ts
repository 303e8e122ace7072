// Every language's table.
import type { Language } from '../languages';
import { ar } from './ar';
import { de } from './de';
import { en, type Table } from './en';
import { es } from './es';
import { fr } from './fr';
import { it } from './it';
import { ja } from './ja';
import { ko } from './ko';
import { ru } from './ru';
import { zh } from './zh';

export const TABLES: Readonly<Record<Language, Table>> = { zh, en, ru, ja, fr, de, ko, it, es, ar };
