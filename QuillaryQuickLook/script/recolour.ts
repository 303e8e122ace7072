// Smart colours: objects that follow a palette token take that token's colour for the paper
// (light appearance), as the editor re-colours them on load.
import { PaletteName, fillColour, isToken, tokenColour } from './palette';
import { Rec, children, isRec, num, str, typeOf } from './record';

function recolourObject(r: Rec, palette: PaletteName, depth: number): void {
  if (depth > 40) return;
  const kind = str(r, 'sketchloomKind');
  if (kind === 'magnet') return;
  const token = r.sketchloomColorToken;
  if (isToken(token)) {
    const colour = tokenColour(token, palette);
    const type = typeOf(r);
    if (kind === 'text' || (!kind && type.includes('text'))) r.fill = colour;
    else if (kind === 'stroke') {
      r.sketchloomColor = colour;
      if (type === 'image') {
        const others = (Array.isArray(r.filters) ? r.filters : []).filter((f) => !(isRec(f) && f.type === 'BlendColor'));
        r.filters = [...others, { type: 'BlendColor', color: colour, mode: 'tint', alpha: 1 }];
      } else if (!r.stroke || num(r, 'strokeWidth', 1) === 0) r.fill = colour;
      else r.stroke = colour;
    } else if (kind === 'shape') {
      const nodeBody = r.sketchloomNode ? children(r)[0] : undefined;
      (nodeBody ?? r).stroke = colour;
    }
  }
  const fillToken = r.sketchloomFillToken;
  if (isToken(fillToken)) r.fill = fillColour(fillToken, palette, num(r, 'sketchloomFillStrength', 1));
  for (const child of children(r)) recolourObject(child, palette, depth + 1);
}

export function recolour(objects: Rec[], palette: PaletteName): Rec[] {
  for (const r of objects) recolourObject(r, palette, 0);
  return objects;
}
