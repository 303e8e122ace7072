// Draws canvas object records as SVG in their parent's space, and reports their bounds there.
import { Box, Matrix, Point, boxOf, objectMatrix, rotateAround, transformBox, union } from './geometry';
import { host } from './host';
import { pathData } from './path-data';
import { Rec, children, flag, isRec, num, str, typeOf } from './record';
import { Attrs, Defs, el, escapeXml, num as fmt, safeColour } from './svg';
import { layoutText } from './text';

export interface Rendered { svg: string; box: Box | null }
const nothing: Rendered = { svg: '', box: null };
const maxDepth = 40;

const originFactor = (value: unknown, axis: 'x' | 'y'): number => {
  if (typeof value === 'number' && Number.isFinite(value)) return value - 0.5;
  if (value === (axis === 'x' ? 'left' : 'top')) return -0.5;
  if (value === (axis === 'x' ? 'right' : 'bottom')) return 0.5;
  return 0;
};

function gradient(fill: Rec, width: number, height: number, defs: Defs): string {
  const stops = Array.isArray(fill.colorStops) ? fill.colorStops.filter(isRec) : [];
  const coords = isRec(fill.coords) ? fill.coords : {};
  const linear = str(fill, 'type') !== 'radial';
  const transform: string[] = [`translate(${fmt(-width / 2 + num(fill, 'offsetX'))} ${fmt(-height / 2 + num(fill, 'offsetY'))})`];
  if (str(fill, 'gradientUnits') === 'percentage') transform.push(`scale(${fmt(width)} ${fmt(height)})`);
  const gt = fill.gradientTransform;
  if (Array.isArray(gt) && gt.length === 6 && gt.every((v) => typeof v === 'number' && Number.isFinite(v)))
    transform.push(`matrix(${gt.map(fmt).join(' ')})`);
  const stopSvg = stops.map((s) =>
    el('stop', { offset: Math.min(1, Math.max(0, num(s, 'offset'))), 'stop-color': safeColour(s.color) || 'black', 'stop-opacity': num(s, 'opacity', 1) })).join('');
  const common: Attrs = { gradientUnits: 'userSpaceOnUse', gradientTransform: transform.join(' ') };
  return defs.add((id) => linear
    ? el('linearGradient', { id, ...common, x1: num(coords, 'x1'), y1: num(coords, 'y1'), x2: num(coords, 'x2'), y2: num(coords, 'y2') }, stopSvg)
    : el('radialGradient', { id, ...common, fx: num(coords, 'x1'), fy: num(coords, 'y1'), fr: num(coords, 'r1'), cx: num(coords, 'x2'), cy: num(coords, 'y2'), r: num(coords, 'r2') }, stopSvg));
}

function paint(value: unknown, width: number, height: number, defs: Defs): string {
  if (isRec(value)) return `url(#${gradient(value, width, height, defs)})`;
  return safeColour(value) || 'none';
}

function strokeAttrs(r: Rec, width: number, height: number, defs: Defs): Attrs {
  const stroke = paint(r.stroke, width, height, defs);
  const strokeWidth = num(r, 'strokeWidth', 1);
  if (stroke === 'none' || strokeWidth <= 0) return { stroke: 'none' };
  const dash = Array.isArray(r.strokeDashArray) ? r.strokeDashArray.filter((v): v is number => typeof v === 'number' && v >= 0) : [];
  return {
    stroke,
    'stroke-width': strokeWidth,
    'stroke-linecap': str(r, 'strokeLineCap', 'butt').replace(/[^a-z]/g, ''),
    'stroke-linejoin': str(r, 'strokeLineJoin', 'miter').replace(/[^a-z-]/g, ''),
    'stroke-miterlimit': num(r, 'strokeMiterLimit', 4),
    'stroke-dasharray': dash.length ? dash.map(fmt).join(' ') : undefined,
    'stroke-dashoffset': num(r, 'strokeDashOffset') || undefined,
  };
}

function shadowFilter(shadow: unknown, defs: Defs): string | undefined {
  if (!isRec(shadow)) return undefined;
  const colour = safeColour(shadow.color);
  if (!colour) return undefined;
  return defs.add((id) => el('filter', { id, x: '-50%', y: '-50%', width: '200%', height: '200%' },
    el('feGaussianBlur', { in: 'SourceAlpha', stdDeviation: Math.max(0, num(shadow, 'blur')) / 2 }) +
    el('feOffset', { dx: num(shadow, 'offsetX'), dy: num(shadow, 'offsetY'), result: 'offset' }) +
    el('feFlood', { 'flood-color': colour }) +
    el('feComposite', { in2: 'offset', operator: 'in' }) +
    el('feMerge', {}, el('feMergeNode', {}) + el('feMergeNode', { in: 'SourceGraphic' }))));
}

function tintFilter(r: Rec, defs: Defs): string | undefined {
  const filters = Array.isArray(r.filters) ? r.filters.filter(isRec) : [];
  const tint = filters.find((f) => str(f, 'type') === 'BlendColor' && str(f, 'mode', 'multiply') === 'tint');
  const colour = tint && safeColour(tint.color);
  if (!colour) return undefined;
  const alpha = Math.min(1, Math.max(0, num(tint, 'alpha', 1)));
  return defs.add((id) => el('filter', { id },
    el('feFlood', { 'flood-color': colour, 'flood-opacity': alpha, result: 'tint' }) +
    el('feComposite', { in: 'tint', in2: 'SourceAlpha', operator: 'in', result: 'coloured' }) +
    el('feMerge', {}, el('feMergeNode', {}) + el('feMergeNode', { in: 'coloured' }))));
}

interface Body {
  width: number;
  height: number;
  svg: (fill: Attrs, stroke: Attrs) => string;
  /** Where the canvas library centres the object when the record gives no position. */
  centre?: Point;
}

function pointsOf(r: Rec): Point[] {
  return (Array.isArray(r.points) ? r.points : []).filter(isRec).map((p) => ({ x: num(p, 'x'), y: num(p, 'y') }));
}

function body(r: Rec, defs: Defs, depth: number): Body | null {
  const width = Math.max(0, num(r, 'width'));
  const height = Math.max(0, num(r, 'height'));
  switch (typeOf(r)) {
    case 'rect': {
      const rx = Math.min(num(r, 'rx'), width / 2);
      const ry = Math.min(num(r, 'ry'), height / 2);
      return { width, height, svg: (f, s) => el('rect', { x: -width / 2, y: -height / 2, width, height, rx: rx || undefined, ry: ry || undefined, ...f, ...s }) };
    }
    case 'ellipse': {
      const rx = num(r, 'rx', width / 2);
      const ry = num(r, 'ry', height / 2);
      return { width: rx * 2, height: ry * 2, svg: (f, s) => el('ellipse', { rx, ry, ...f, ...s }) };
    }
    case 'circle': {
      const radius = num(r, 'radius');
      const start = num(r, 'startAngle');
      const end = num(r, 'endAngle', 360);
      const sweep = ((end - start) % 360 + 360) % 360;
      if (sweep === 0) return { width: radius * 2, height: radius * 2, svg: (f, s) => el('circle', { r: radius, ...f, ...s }) };
      const ccw = flag(r, 'counterClockwise');
      const at = (deg: number) => ({ x: radius * Math.cos((deg * Math.PI) / 180), y: radius * Math.sin((deg * Math.PI) / 180) });
      const a = at(start), b = at(end);
      const large = (ccw ? 360 - sweep : sweep) > 180 ? 1 : 0;
      const d = `M${fmt(a.x)} ${fmt(a.y)}A${fmt(radius)} ${fmt(radius)} 0 ${large} ${ccw ? 0 : 1} ${fmt(b.x)} ${fmt(b.y)}`;
      return { width: radius * 2, height: radius * 2, svg: (f, s) => el('path', { d, ...f, ...s }) };
    }
    case 'triangle': {
      const points = `${fmt(-width / 2)},${fmt(height / 2)} 0,${fmt(-height / 2)} ${fmt(width / 2)},${fmt(height / 2)}`;
      return { width, height, svg: (f, s) => el('polygon', { points, ...f, ...s }) };
    }
    case 'line': {
      const x1 = num(r, 'x1'), y1 = num(r, 'y1'), x2 = num(r, 'x2'), y2 = num(r, 'y2');
      const w = Math.abs(x2 - x1), h = Math.abs(y2 - y1);
      const sx = x1 <= x2 ? -1 : 1, sy = y1 <= y2 ? -1 : 1;
      return { width: w, height: h, svg: (_f, s) => el('line', { x1: (sx * w) / 2, y1: (sy * h) / 2, x2: (-sx * w) / 2, y2: (-sy * h) / 2, ...s }) };
    }
    case 'polygon':
    case 'polyline': {
      const points = pointsOf(r);
      const box = boxOf(points);
      if (!box) return null;
      const cx = (box.minX + box.maxX) / 2, cy = (box.minY + box.maxY) / 2;
      const list = points.map((p) => `${fmt(p.x - cx)},${fmt(p.y - cy)}`).join(' ');
      const name = typeOf(r);
      return {
        width: box.maxX - box.minX, height: box.maxY - box.minY, centre: { x: cx, y: cy },
        svg: (f, s) => el(name, { points: list, ...f, ...s }),
      };
    }
    case 'path': {
      const whole = pathData(r.path);
      if (!whole.box) return null;
      const centre = { x: (whole.box.minX + whole.box.maxX) / 2, y: (whole.box.minY + whole.box.maxY) / 2 };
      const { d } = pathData(r.path, centre);
      return {
        width: whole.box.maxX - whole.box.minX,
        height: whole.box.maxY - whole.box.minY,
        svg: (f, s) => el('path', { d, 'fill-rule': str(r, 'fillRule') === 'evenodd' ? 'evenodd' : undefined, ...f, ...s }),
      };
    }
    case 'text':
    case 'itext':
    case 'i-text':
    case 'textbox':
      return textBody(r);
    case 'image':
      return imageBody(r, defs);
    case 'group': {
      const inner = children(r).map((child) => renderObject(child, defs, depth + 1).svg).join('');
      return { width, height, svg: () => inner };
    }
    default:
      return null;
  }
}

function textBody(r: Rec): Body {
  const layout = layoutText(r);
  const { width, height } = layout;
  const align = str(r, 'textAlign', 'left');
  const anchor = align === 'center' ? 'middle' : align === 'right' ? 'end' : 'start';
  const x = anchor === 'middle' ? 0 : anchor === 'end' ? width / 2 : -width / 2;
  const decoration = ['underline', 'overline', 'linethrough'].filter((k) => flag(r, k)).map((k) => (k === 'linethrough' ? 'line-through' : k)).join(' ');
  const lineBackground = safeColour(r.textBackgroundColor);
  const fontSize = layout.fontSize;
  return {
    width,
    height,
    svg: (fill, stroke) => {
      let out = '';
      layout.lines.forEach((line, i) => {
        const baseline = -height / 2 + i * layout.lineHeight + layout.firstBaseline;
        if (lineBackground && line) {
          const w = host().measureText(line, layout.font);
          const left = anchor === 'middle' ? -w / 2 : anchor === 'end' ? x - w : x;
          out += el('rect', { x: left, y: baseline - layout.firstBaseline, width: w, height: layout.lineHeight, fill: lineBackground });
        }
        if (!line) return;
        out += el('text', {
          x,
          y: baseline,
          'xml:space': 'preserve',
          'font-family': str(r, 'fontFamily', 'Times New Roman'),
          'font-size': fontSize,
          'font-weight': String(r.fontWeight ?? 'normal').replace(/[^a-z0-9]/gi, ''),
          'font-style': str(r, 'fontStyle', 'normal').replace(/[^a-z]/gi, ''),
          'letter-spacing': num(r, 'charSpacing') ? (num(r, 'charSpacing') / 1000) * fontSize : undefined,
          'text-anchor': anchor,
          'text-decoration': decoration || undefined,
          ...fill,
          ...stroke,
        }, escapeXml(line.replace(/\t/g, ' ')));
      });
      return out;
    },
  };
}

function imageBody(r: Rec, defs: Defs): Body | null {
  const src = str(r, 'src');
  const natural = host().imageSize(src);
  if (!natural) return null;
  const width = num(r, 'width', natural.width);
  const height = num(r, 'height', natural.height);
  const cropX = num(r, 'cropX'), cropY = num(r, 'cropY');
  const filter = tintFilter(r, defs);
  const clipped = cropX || cropY || width < natural.width || height < natural.height;
  const clip = clipped ? defs.add((id) => el('clipPath', { id }, el('rect', { x: -width / 2, y: -height / 2, width, height }))) : undefined;
  return {
    width,
    height,
    svg: () => el('image', {
      x: -width / 2 - cropX,
      y: -height / 2 - cropY,
      width: natural.width,
      height: natural.height,
      preserveAspectRatio: 'none',
      'xlink:href': src,
      'clip-path': clip && `url(#${clip})`,
      filter: filter && `url(#${filter})`,
    }),
  };
}

// Groups and images default to no stroke width, every other object to 1.
const strokeWidthOf = (r: Rec) => num(r, 'strokeWidth', ['group', 'image'].includes(typeOf(r)) ? 0 : 1);

// The object's matrix in its parent's space, following the canvas library's origin rules.
function placement(r: Rec, { width, height, centre }: Body): Matrix {
  const strokeWidth = strokeWidthOf(r);
  const scaleX = num(r, 'scaleX', 1), scaleY = num(r, 'scaleY', 1);
  const outer = flag(r, 'strokeUniform') ? 0 : strokeWidth;
  const dimX = (width + outer) * scaleX, dimY = (height + outer) * scaleY;
  const origin = { x: num(r, 'left'), y: num(r, 'top') };
  const angle = num(r, 'angle');
  let center = { x: origin.x - originFactor(r.originX ?? 'center', 'x') * dimX, y: origin.y - originFactor(r.originY ?? 'center', 'y') * dimY };
  if (angle) center = rotateAround(center, origin, angle);
  if (centre && r.left === undefined && r.top === undefined) center = centre;
  return objectMatrix({ center, angle, scaleX, scaleY, flipX: flag(r, 'flipX'), flipY: flag(r, 'flipY'), skewX: num(r, 'skewX'), skewY: num(r, 'skewY') });
}

export function renderObject(r: Rec, defs: Defs, depth = 0): Rendered {
  if (depth > maxDepth || r.visible === false) return nothing;
  const shape = body(r, defs, depth);
  if (!shape) return nothing;
  const { width, height } = shape;
  const matrix = placement(r, shape);
  const kind = typeOf(r);
  const fill: Attrs = kind === 'image' || kind === 'group' ? {} : { fill: paint(r.fill ?? (kind.includes('text') ? 'rgb(0,0,0)' : ''), width, height, defs) };
  const stroke = kind === 'image' || kind === 'group' ? {} : strokeAttrs(r, width, height, defs);
  const order = str(r, 'paintFirst') === 'stroke' ? { 'paint-order': 'stroke' } : {};
  const background = safeColour(r.backgroundColor);
  const inner = (background ? el('rect', { x: -width / 2, y: -height / 2, width, height, fill: background }) : '') +
    shape.svg({ ...fill, ...order }, stroke);
  const filter = shadowFilter(r.shadow, defs);
  const opacity = num(r, 'opacity', 1);
  const svg = el('g', {
    transform: `matrix(${matrix.map(fmt).join(' ')})`,
    opacity: opacity < 1 ? Math.max(0, opacity) : undefined,
    filter: filter && `url(#${filter})`,
  }, inner);
  const pad = stroke.stroke && stroke.stroke !== 'none' ? strokeWidthOf(r) / 2 : 0;
  const box = transformBox(matrix, { minX: -width / 2 - pad, minY: -height / 2 - pad, maxX: width / 2 + pad, maxY: height / 2 + pad });
  return { svg, box };
}

export const unionAll = (boxes: (Box | null)[]): Box | null => boxes.reduce<Box | null>((a, b) => union(a, b), null);
