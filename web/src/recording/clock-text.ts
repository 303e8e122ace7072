// Times as the replay page and the minutes write them.

/** MM:SS of whole seconds; minutes grow past two digits when they must. */
export function mmss(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000)) || 0;
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(Math.floor(s / 60))}:${two(s % 60)}`;
}
