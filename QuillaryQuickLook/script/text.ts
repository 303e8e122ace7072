// Lays out text records (Text, IText, Textbox) the way the canvas library sets them: hard
// lines, word or grapheme wrapping for text boxes, line heights of 1.13 × size × lineHeight.
import { host } from './host';
import { Rec, num, str, flag, typeOf } from './record';
import { wrapWordsFirst } from '../../web/src/model/text-wrap';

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

const segmenter = typeof Intl.Segmenter === 'function' ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : undefined;

function graphemes(text: string): string[] {
  return segmenter ? Array.from(segmenter.segment(text), (s) => s.segment) : Array.from(text);
}

function wrapWords(line: string, width: number, measure: (t: string) => number): string[] {
  const pieces = line.split(/(?<= )/);
  const out: string[] = [];
  let current = '';
  for (const piece of pieces) {
    const candidate = current + piece;
    if (current && measure(candidate.trimEnd()) > width) {
      out.push(current.trimEnd());
      current = piece.trimStart();
    } else {
      current = candidate;
    }
  }
  out.push(current.trimEnd());
  return out;
}

// Text boxes marked to split by grapheme still wrap words first (as the editor does); the spaces
// where a line breaks are not drawn.
function wrapByGrapheme(line: string, width: number, measure: (t: string) => number): string[] {
  const chars = graphemes(line);
  const lines = wrapWordsFirst(chars, width, (from, to) => measure(chars.slice(from, to).join('')));
  return lines.map((l, i) => (i < lines.length - 1 ? l.join('').trimEnd() : l.join('')));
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
    const byGrapheme = flag(r, 'splitByGrapheme');
    lines = lines.flatMap((line) => (byGrapheme ? wrapByGrapheme : wrapWords)(line, boxWidth, measure));
    width = Math.max(boxWidth, ...lines.map(measure));
  }
  const lineHeight = fontSize * sizeMultiplier * num(r, 'lineHeight', 1.16);
  const height = (lines.length - 1) * lineHeight + fontSize * sizeMultiplier;
  return { lines, width, height, font, fontSize, lineHeight, firstBaseline: fontSize * sizeMultiplier * (1 - baselineFraction) };
}
