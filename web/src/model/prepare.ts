// Per-record checks before building: guard, shape, then migration or repair.
import { RecordError } from './errors';
import { guardComplexity } from './guard';
import { migrateItem, type LegacyVersion, type MigratedRecord } from './migrate';
import { repairRecord } from './repair';
import { isObject } from './types';

export interface PreparedRecord extends MigratedRecord {
  /** The record was repaired, which makes the load partial. */
  repaired: boolean;
}

/**
 * Turns one list entry into a buildable record; throws a RecordError when it must be dropped. An
 * `owned` entry (nobody else holds it) is repaired where it lies instead of in a copy.
 */
export function prepareRecord(entry: unknown, legacy?: LegacyVersion, owned = false): PreparedRecord {
  guardComplexity(entry);
  if (!isObject(entry)) throw new RecordError('Invalid object');
  if (legacy !== undefined) return { ...migrateItem(entry, legacy), repaired: false };
  if (typeof entry.type !== 'string') throw new RecordError('Missing object type');
  return repairRecord(entry, owned);
}
