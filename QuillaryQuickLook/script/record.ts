// Reading canvas object records, with the canvas library's defaults for missing keys.
import { isObject, typeName, type ObjectRecord } from '../../web/src/model/types';

export type Rec = ObjectRecord;

export const isRec = isObject;
export const num = (r: Rec, key: string, fallback = 0): number => {
  const value = r[key];
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
};
export const str = (r: Rec, key: string, fallback = ''): string => {
  const value = r[key];
  return typeof value === 'string' ? value : fallback;
};
export const flag = (r: Rec, key: string): boolean => r[key] === true;
export const typeOf = typeName;
export const children = (r: Rec): Rec[] => (Array.isArray(r.objects) ? r.objects.filter(isRec) : []);
