// The text tool: an editable text with the placeholder, selected and in editing with all text selected.
import { IText, type Point } from 'fabric';
import { type ToolHost, addCreated } from './host';

export function createText(host: ToolHost, at: Point, placeholder: string, onFirstEditEnd: () => void): IText {
  const style = host.style();
  const t = style.text;
  const text = new IText(placeholder, {
    left: at.x,
    top: at.y,
    originX: 'left',
    originY: 'top',
    fill: style.colour,
    fontFamily: t.fontFamily,
    fontSize: t.fontSize,
    fontWeight: t.fontWeight,
    fontStyle: t.fontStyle as 'normal',
    underline: t.underline,
    lineHeight: t.lineHeight,
    textAlign: t.textAlign as 'left',
    textBackgroundColor: t.textBackgroundColor,
  });
  Object.assign(text, { sketchloomKind: 'text', sketchloomColorToken: style.token });
  host.beginEdit();
  addCreated(host, text, true);
  text.enterEditing();
  text.selectAll();
  text.once('editing:exited', onFirstEditEnd);
  return text;
}

export const DEFAULT_FONT_FAMILY = '-apple-system, BlinkMacSystemFont, "PingFang SC", sans-serif';
