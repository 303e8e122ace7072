// Complexity guard: bounds the size and depth of a value and refuses values that could harm a reader.
import { RecordError } from './errors';

export const MAX_VISITED_VALUES = 500000;
export const MAX_DEPTH = 40;
const FORBIDDEN_KEYS = new Set(['__proto__', 'prototype', 'constructor']);

export function guardComplexity(value: unknown): void {
  let visited = 0;
  // The path down to the current value: never longer than the depth limit, so a scan of it is
  // cheaper than hashing every array and object of a large drawing into a set.
  const ancestors: object[] = [];
  const visit = (current: unknown, depth: number): void => {
    if (++visited > MAX_VISITED_VALUES) throw new RecordError('Document too complex');
    if (typeof current === 'number') {
      if (!Number.isFinite(current)) throw new RecordError('Invalid geometry');
      return;
    }
    if (typeof current !== 'object' || current === null) return;
    if (depth > MAX_DEPTH) throw new RecordError('Document too complex');
    if (ancestors.includes(current)) throw new RecordError('Circular document');
    ancestors.push(current);
    if (Array.isArray(current)) {
      for (let i = 0; i < current.length; i++) visit(current[i], depth + 1);
    } else {
      for (const key of Object.keys(current)) {
        if (FORBIDDEN_KEYS.has(key)) throw new RecordError('Invalid property');
        visit((current as Record<string, unknown>)[key], depth + 1);
      }
    }
    ancestors.pop();
  };
  visit(value, 1);
}
