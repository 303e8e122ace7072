// canvas_add_elements: one object per element description, built as the drawing tools build them.
import { Circle, Ellipse, type FabricObject, IText, Path, Polygon, Rect } from 'fabric';
import { type Arguments, argumentsOf, nonEmpty, numberArg, textArg } from './arguments';
import type { AutomationHost, CurrentStyle } from './host';

const DASH = [12, 8];

interface Common {
  left: number;
  top: number;
  stroke: string;
  fill: string;
  width: number;
  dash: number[] | null;
}

function common(element: Arguments, style: CurrentStyle): Common {
  const fill = typeof element.fill === 'string' && element.fill !== 'transparent' ? element.fill : '';
  return {
    left: numberArg(element.left) ?? 100,
    top: numberArg(element.top) ?? 100,
    stroke: typeof element.stroke === 'string' ? element.stroke : style.colour,
    fill,
    width: numberArg(element.strokeWidth) ?? style.width ?? 3,
    dash: element.dashed === true ? DASH : null,
  };
}

const size = (value: unknown, fallback: number, least: number): number => Math.max(least, numberArg(value) ?? fallback);

function shapeOptions(c: Common) {
  return {
    originX: 'left' as const,
    originY: 'top' as const,
    left: c.left,
    top: c.top,
    stroke: c.stroke,
    fill: c.fill,
    strokeWidth: c.width,
    strokeDashArray: c.dash,
    strokeUniform: false,
  };
}

const asShape = <T extends FabricObject>(object: T, c: Common): T =>
  Object.assign(object, { sketchloomKind: 'shape', sketchloomBaseWidth: c.width });

/** Builds one element; `before` holds the objects built earlier in the same call (route obstacles). */
export function buildElement(host: AutomationHost, raw: unknown, before: readonly FabricObject[]): FabricObject[] {
  const element = argumentsOf(raw);
  const style = host.currentStyle();
  const c = common(element, style);
  const type = textArg(element.type);
  switch (type) {
    case 'rectangle':
      return [asShape(new Rect({ ...shapeOptions(c), width: size(element.width, 160, 4), height: size(element.height, 100, 4) }), c)];
    case 'ellipse': {
      const w = size(element.width, 160, 4);
      const h = size(element.height, 100, 4);
      return [asShape(new Ellipse({ ...shapeOptions(c), rx: w / 2, ry: h / 2 }), c)];
    }
    case 'circle': {
      const radius = Math.max(2, numberArg(element.radius) ?? (numberArg(element.width) ?? 100) / 2);
      return [asShape(new Circle({ ...shapeOptions(c), radius }), c)];
    }
    case 'diamond': {
      const w = size(element.width, 140, 4);
      const h = size(element.height, 100, 4);
      const points = [{ x: w / 2, y: 0 }, { x: w, y: h / 2 }, { x: w / 2, y: h }, { x: 0, y: h / 2 }];
      return [asShape(new Polygon(points, shapeOptions(c)), c)];
    }
    case 'text': {
      const text = new IText(typeof element.text === 'string' ? element.text : '文字', {
        originX: 'left',
        originY: 'top',
        left: c.left,
        top: c.top,
        fill: nonEmpty(element.fill) ?? c.stroke,
        fontSize: numberArg(element.fontSize) ?? style.fontSize ?? 28,
        fontFamily: style.fontFamily,
      });
      return [Object.assign(text, { sketchloomKind: 'text' })];
    }
    case 'line':
    case 'arrow': {
      if (!host.diagram) throw new Error('连接线工具尚未就绪');
      const x1 = numberArg(element.x1) ?? c.left;
      const y1 = numberArg(element.y1) ?? c.top;
      return host.diagram.createConnector({
        start: { x: x1, y: y1 },
        end: { x: numberArg(element.x2) ?? x1 + 180, y: numberArg(element.y2) ?? y1 },
        arrow: type === 'arrow',
        colour: c.stroke,
        width: c.width,
        title: nonEmpty(element.label)?.trim() ?? '',
        obstacles: [...before],
      });
    }
    case 'path': {
      const points = Array.isArray(element.points) ? element.points.map(pointOf) : [];
      if (points.length < 2 || points.some((p) => !p)) throw new Error('path 元素至少需要 2 个坐标点 points');
      const commands = (points as { x: number; y: number }[]).map((p, i) => `${i ? 'L' : 'M'} ${p.x} ${p.y}`).join(' ');
      const path = new Path(commands, {
        fill: '',
        stroke: c.stroke,
        strokeWidth: c.width,
        strokeLineCap: 'round',
        strokeLineJoin: 'round',
        strokeDashArray: c.dash,
      });
      return [Object.assign(path, {
        sketchloomKind: 'stroke', sketchloomBrushKind: 'normal', sketchloomColor: c.stroke, sketchloomBaseWidth: c.width,
      })];
    }
    default:
      throw new Error(`不支持的元素类型: ${type}`);
  }
}

/** A point given as {x, y} or [x, y], with numbers or numeric text. */
function pointOf(value: unknown): { x: number; y: number } | null {
  const [x, y] = Array.isArray(value) ? value : [argumentsOf(value).x, argumentsOf(value).y];
  const px = numberArg(x);
  const py = numberArg(y);
  return px === undefined || py === undefined ? null : { x: px, y: py };
}
