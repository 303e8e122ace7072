// Complexity guard: bounds the size and depth of a value and refuses values that could harm a reader.
import { RecordError } from './errors';

export const MAX_VISITED_VALUES = 500000;
export const MAX_DEPTH = 40;
const FORBIDDEN_KEYS = new Set(['__proto__', 'prototype', 'constructor']);

export function guardComplexity(value: unknown): void {
  let visited = 0;
  const ancestors = new Set<object>();
  const visit = (current: unknown, depth: number): void => {
    if (++visited > MAX_VISITED_VALUES) throw new RecordError('Document too complex');
    if (typeof current === 'number') {
      if (!Number.isFinite(current)) throw new RecordError('Invalid geometry');
      return;
    }
    if (typeof current !== 'object' || current === null) return;
    if (depth > MAX_DEPTH) throw new RecordError('Document too complex');
    if (ancestors.has(current)) throw new RecordError('Circular document');
    ancestors.add(current);
    if (Array.isArray(current)) {
      for (const item of current) visit(item, depth + 1);
    } else {
      for (const key of Object.keys(current)) {
        if (FORBIDDEN_KEYS.has(key)) throw new RecordError('Invalid property');
        visit((current as Record<string, unknown>)[key], depth + 1);
      }
    }
    ancestors.delete(current);
  };
  visit(value, 1);
}
