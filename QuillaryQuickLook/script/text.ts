// Lays out text records (Text, IText, Textbox) the way the canvas library sets them: hard
// lines, word or grapheme wrapping for text boxes, line heights of 1.13 × size × lineHeight.
import { host } from './host';
import { Rec, num, str, flag, typeOf } from './record';

export interface TextLayout {
  lines: string[];
  width: number;
  height: number;
  font: string;
  fontSize: number;
  lineHeight: number; // distance between baselines
  firstBaseline: number; // from the top edge
}

const sizeMultiplier = 1.13;
const baselineFraction = 0.222;

export function cssFont(r: Rec): string {
  const size = num(r, 'fontSize', 40);
  return `${str(r, 'fontStyle', 'normal')} ${String(r.fontWeight ?? 'normal')} ${size}px ${str(r, 'fontFamily', 'Times New Roman')}`;
}

function graphemes(text: string): string[] {
  return Array.from(text);
}

function wrap(line: string, width: number, measure: (t: string) => number, byGrapheme: boolean): string[] {
  const pieces = byGrapheme ? graphemes(line) : line.split(/(?<= )/);
  const out: string[] = [];
  let current = '';
  for (const piece of pieces) {
    const candidate = current + piece;
    if (current && measure(candidate.trimEnd()) > width) {
      out.push(current.trimEnd());
      current = byGrapheme ? piece : piece.trimStart();
    } else {
      current = candidate;
    }
  }
  out.push(byGrapheme ? current : current.trimEnd());
  return out;
}

export function layoutText(r: Rec): TextLayout {
  const font = cssFont(r);
  const fontSize = num(r, 'fontSize', 40);
  const charSpacing = num(r, 'charSpacing') / 1000 * fontSize;
  const measure = (t: string) => host().measureText(t, font) + Math.max(0, Array.from(t).length - 1) * charSpacing;
  let lines = str(r, 'text').split(/\r?\n/);
  // Like the canvas library on load: text boxes keep their width (growing for a word that does
  // not fit) and wrap; other text takes the width of its longest line. Heights follow the lines.
  let width = Math.max(0, ...lines.map(measure));
  if (typeOf(r) === 'textbox') {
    const boxWidth = Math.max(1, num(r, 'width'), num(r, 'minWidth'));
    lines = lines.flatMap((line) => wrap(line, boxWidth, measure, flag(r, 'splitByGrapheme')));
    width = Math.max(boxWidth, ...lines.map(measure));
  }
  const lineHeight = fontSize * sizeMultiplier * num(r, 'lineHeight', 1.16);
  const height = (lines.length - 1) * lineHeight + fontSize * sizeMultiplier;
  return { lines, width, height, font, fontSize, lineHeight, firstBaseline: fontSize * sizeMultiplier * (1 - baselineFraction) };
}
