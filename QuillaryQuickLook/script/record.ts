// Reading canvas object records, with the canvas library's defaults for missing keys.
export type Rec = Record<string, unknown>;

export const isRec = (value: unknown): value is Rec => typeof value === 'object' && value !== null && !Array.isArray(value);
export const num = (r: Rec, key: string, fallback = 0): number => {
  const value = r[key];
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
};
export const str = (r: Rec, key: string, fallback = ''): string => {
  const value = r[key];
  return typeof value === 'string' ? value : fallback;
};
export const flag = (r: Rec, key: string): boolean => r[key] === true;
export const typeOf = (r: Rec): string => str(r, 'type').toLowerCase();
export const children = (r: Rec): Rec[] => (Array.isArray(r.objects) ? r.objects.filter(isRec) : []);
