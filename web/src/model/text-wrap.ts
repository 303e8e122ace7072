// How a text box marked `splitByGrapheme` wraps: at word boundaries first; between any two
// characters only inside a word wider than the line and in scripts written without spaces.
// The editor's canvas and the file-manager preview both wrap through this rule.

// Chinese and Japanese put no spaces between words: each of their characters may end a line.
const WITHOUT_SPACES = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\u3000-\u303f\uff00-\uffef]/u;
const SPACE = /^\s+$/u;

interface Unit {
  start: number;
  textEnd: number; // where its trailing spaces begin
  end: number;
}

/** The pieces a line may break between: a word with the spaces after it, or one CJK character. */
function breakUnits(graphemes: readonly string[]): Unit[] {
  const units: Unit[] = [];
  let current: Unit | undefined;
  graphemes.forEach((g, i) => {
    if (SPACE.test(g)) {
      if (current) current.end = i + 1;
      else units.push((current = { start: i, textEnd: i, end: i + 1 }));
      return;
    }
    const alone = WITHOUT_SPACES.test(g);
    if (!current || alone || current.end > current.textEnd || WITHOUT_SPACES.test(graphemes[current.start] ?? '')) {
      units.push((current = { start: i, textEnd: i + 1, end: i + 1 }));
    } else {
      current.textEnd = current.end = i + 1;
    }
  });
  return units;
}

/**
 * Wraps one hard line of graphemes to `maxWidth`; `spanWidth(from, to)` is the width of the
 * graphemes [from, to). Every grapheme is kept: spaces where a line breaks end the line before.
 */
export function wrapWordsFirst(
  graphemes: readonly string[],
  maxWidth: number,
  spanWidth: (from: number, to: number) => number,
): string[][] {
  const lines: string[][] = [];
  let line: string[] = [];
  let lineStart = 0;
  const add = (from: number, to: number): void => {
    if (!line.length) lineStart = from;
    line.push(...graphemes.slice(from, to));
  };
  const breakLine = (): void => {
    lines.push(line);
    line = [];
  };
  for (const unit of breakUnits(graphemes)) {
    if (line.length && spanWidth(lineStart, unit.textEnd) > maxWidth) breakLine();
    if (!line.length && unit.textEnd - unit.start > 1 && spanWidth(unit.start, unit.textEnd) > maxWidth) {
      // A word longer than the line: it breaks between its characters.
      for (let i = unit.start; i < unit.textEnd; i++) {
        if (line.length && spanWidth(lineStart, i + 1) > maxWidth) breakLine();
        add(i, i + 1);
      }
      add(unit.textEnd, unit.end);
      continue;
    }
    add(unit.start, unit.end);
  }
  if (line.length || !lines.length) lines.push(line);
  return lines;
}
