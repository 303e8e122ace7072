// Which automatic versions a drawing gives up: walking the unlabelled ones newest first, every
// one from the 21st on, and every one after the first that brings the summed size above 64 MiB.
// Named versions are never pruned.
export const KEEP_UNLABELLED = 20;
export const MAX_UNLABELLED_BYTES = 64 * 1024 * 1024;

export interface Sized {
  id: string;
  label: string;
  time: number;
  bytes: number;
}

export function prunedIds(versions: readonly Sized[]): string[] {
  const unlabelled = versions.filter((v) => !v.label).sort((a, b) => b.time - a.time);
  const doomed: string[] = [];
  let sum = 0;
  unlabelled.forEach((version, index) => {
    sum += version.bytes;
    if (index >= KEEP_UNLABELLED || (index > 0 && sum > MAX_UNLABELLED_BYTES)) doomed.push(version.id);
  });
  return doomed;
}
