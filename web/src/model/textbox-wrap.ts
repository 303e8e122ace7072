// Text boxes marked `splitByGrapheme` (node titles, notes in Chinese and Japanese) keep that mark
// in the file but wrap words first, as text does (./text-wrap); every character stays in its line,
// so Fabric's offsets for grapheme-split text still hold.
import { Textbox } from 'fabric';
import { wrapWordsFirst } from './text-wrap';

type GraphemeData = Parameters<Textbox['_wrapLine']>[2];

const wrapLine = Textbox.prototype._wrapLine;
Textbox.prototype._wrapLine = function (this: Textbox, lineIndex: number, desiredWidth: number, data: GraphemeData, reservedSpace = 0): string[][] {
  if (!this.splitByGrapheme) return wrapLine.call(this, lineIndex, desiredWidth, data, reservedSpace);
  const spacing = this._getWidthOfCharSpacing();
  const pieces = data.wordsData[lineIndex] ?? [];
  const graphemes = pieces.flatMap((piece) => piece.word);
  const ends = [0];
  for (const piece of pieces) ends.push((ends.at(-1) ?? 0) + piece.width);
  const maxWidth = Math.max(desiredWidth - reservedSpace, data.largestWordWidth, this.dynamicMinWidth);
  const lines = wrapWordsFirst(graphemes, maxWidth, (from, to) => (ends[to] ?? 0) - (ends[from] ?? 0) - (to > from ? spacing : 0));
  if (data.largestWordWidth + reservedSpace > this.dynamicMinWidth) {
    this.dynamicMinWidth = data.largestWordWidth - spacing + reservedSpace;
  }
  return lines;
};

// A line that wraps keeps the spaces where it broke; they must not shift it off centre or right.
const measureLine = Textbox.prototype.measureLine;
Textbox.prototype.measureLine = function (this: Textbox, lineIndex: number) {
  const info = measureLine.call(this, lineIndex);
  if (!this.splitByGrapheme || !this._styleMap?.[lineIndex + 1] || this.isEndOfWrapping(lineIndex)) return info;
  const line = this._textLines[lineIndex] ?? [];
  const bounds = this.__charBounds[lineIndex] ?? [];
  for (let i = line.length - 1; i > 0 && /^\s+$/u.test(line[i] ?? ''); i--) info.width -= bounds[i]?.kernedWidth ?? 0;
  return { ...info, width: Math.max(0, info.width) };
};
