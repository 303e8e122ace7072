// Flowchart nodes on the canvas: a group of a body (rounded rectangle, diamond polygon or ellipse)
// and a centred title label. Nodes never rotate and keep only corner and port handles.
import { Ellipse, type FabricObject, Group, Polygon, Rect, Shadow, Textbox } from 'fabric';
import '../model/textbox-wrap';
import { type NodeFrame, type NodeShape, type Matrix, fitNodeTitle, isNodeShape } from '../diagram';
import { type ColourContext, type Token, fillColour, tokenColour } from '../palette';

export const NODE_FONT_FAMILY = '-apple-system, BlinkMacSystemFont, "SF Pro Text", "PingFang SC", system-ui, sans-serif';

export const NODE_SHAPE_DEFAULTS: Readonly<Record<NodeShape, { width: number; height: number; fill: string; factor: number; token: Token }>> = {
  rectangle: { width: 164, height: 64, fill: '#ffffff', factor: 0.82, token: 'indigo' },
  diamond: { width: 156, height: 100, fill: '#fdf8ec', factor: 0.46, token: 'ochre' },
  ellipse: { width: 148, height: 58, fill: '#f2f7f4', factor: 0.64, token: 'teal' },
  circle: { width: 72, height: 72, fill: '#f2f7f4', factor: 0.64, token: 'teal' },
};

export const NODE_STROKE = '#3f474d';
export const NODE_STROKE_WIDTH = 1.5;
export const NODE_TEXT_COLOUR = '#18181b';

export interface NodeStyle {
  stroke: string;
  strokeWidth: number;
  fill: string;
  textColour: string;
  /** The outline token the group records (null when the outline follows no token). */
  token?: string | null;
  fillToken?: string;
  fillStrength?: number;
}

export interface NodeOptions {
  shape: NodeShape;
  /** Centre in scene units. */
  x: number;
  y: number;
  width?: number;
  height?: number;
  title?: string;
  style?: Partial<NodeStyle>;
}

/** A node group as the canvas holds it. */
export type NodeGroup = Group & { sketchloomNode: NodeShape; sketchloomMindTopic?: { parentId: string | null; order: number } };

/** An object's sketchloomId, or '' without one. */
export const idOf = (o: FabricObject): string => String((o as { sketchloomId?: unknown }).sketchloomId ?? '');

export const isNode = (object: FabricObject | undefined | null): object is NodeGroup =>
  object instanceof Group && isNodeShape((object as { sketchloomNode?: unknown }).sketchloomNode) && object.getObjects().length >= 2;

export const nodeBody = (node: NodeGroup): FabricObject => node.getObjects()[0] as FabricObject;
export const nodeLabel = (node: NodeGroup): Textbox => node.getObjects()[1] as Textbox;
export const nodeTitle = (node: NodeGroup): string => nodeLabel(node).text ?? '';
export const isMindTopic = (object: FabricObject | undefined | null): object is NodeGroup =>
  isNode(object) && typeof object.sketchloomMindTopic === 'object' && object.sketchloomMindTopic !== null;

function createBody(shape: NodeShape, width: number, height: number, style: NodeStyle): FabricObject {
  const common = {
    originX: 'center' as const,
    originY: 'center' as const,
    left: 0,
    top: 0,
    stroke: style.stroke,
    strokeWidth: style.strokeWidth,
    fill: style.fill,
    strokeUniform: true,
    shadow: new Shadow({ color: 'rgba(15, 17, 21, 0.08)', blur: 16, offsetX: 0, offsetY: 5 }),
  };
  if (shape === 'rectangle') return new Rect({ ...common, width, height, rx: 12, ry: 12 });
  if (shape === 'diamond') {
    const points = [{ x: 0, y: -height / 2 }, { x: width / 2, y: 0 }, { x: 0, y: height / 2 }, { x: -width / 2, y: 0 }];
    return new Polygon(points, common);
  }
  return new Ellipse({ ...common, rx: width / 2, ry: height / 2 });
}

/** A new node with the default style of its shape, overridden by what `style` gives. */
export function createNode(options: NodeOptions): NodeGroup {
  const defaults = NODE_SHAPE_DEFAULTS[options.shape];
  const style: NodeStyle = {
    stroke: NODE_STROKE, strokeWidth: NODE_STROKE_WIDTH, fill: defaults.fill, textColour: NODE_TEXT_COLOUR, ...options.style,
  };
  const width = options.shape === 'circle' ? Math.max(options.width ?? defaults.width, options.height ?? defaults.height) : options.width ?? defaults.width;
  const height = options.shape === 'circle' ? width : options.height ?? defaults.height;
  const body = createBody(options.shape, width, height, style);
  Object.assign(body, { sketchloomBaseWidth: style.strokeWidth, selectable: false, evented: false });
  if (style.fillToken) Object.assign(body, { sketchloomFillToken: style.fillToken, sketchloomFillStrength: style.fillStrength ?? 1 });
  const label = new Textbox(options.title ?? '', {
    originX: 'center',
    originY: 'center',
    left: 0,
    top: 0,
    width: width * defaults.factor,
    fontSize: 15,
    fontWeight: '600',
    fontFamily: NODE_FONT_FAMILY,
    textAlign: 'center',
    splitByGrapheme: true,
    fill: style.textColour,
    selectable: false,
    evented: false,
  });
  if (style.fillToken) Object.assign(label, { sketchloomColorToken: 'ink' });
  const group = new Group([body, label], { originX: 'center', originY: 'center', left: options.x, top: options.y }) as NodeGroup;
  Object.assign(group, { sketchloomKind: 'shape', sketchloomNode: options.shape });
  if (style.token !== undefined) Object.assign(group, { sketchloomColorToken: style.token });
  fitTitle(group);
  return group;
}

const LIGHT: ColourContext = { appearance: 'light', paper: 'paper' };

/**
 * A token node's style: outline in the token's colour, fill mixed from the token at a strength,
 * both for the light palette; inserting the node re-applies them for the current context.
 */
export function tokenNodeStyle(shape: NodeShape, token?: Token, strength = 0.14): Partial<NodeStyle> {
  const t = token ?? NODE_SHAPE_DEFAULTS[shape].token;
  return { stroke: tokenColour(t, LIGHT), fill: fillColour(t, LIGHT, strength), token: t, fillToken: t, fillStrength: strength };
}

/** Sets a node's title and fits the label into the body. */
export function setNodeTitle(node: NodeGroup, text: string): void {
  nodeLabel(node).set({ text });
  fitTitle(node);
}

/** Fits the label: size from the body's area, wrapped width, centred on the body. */
export function fitTitle(node: NodeGroup): void {
  const body = nodeBody(node);
  const label = nodeLabel(node);
  const factor = NODE_SHAPE_DEFAULTS[node.sketchloomNode].factor;
  const fit = fitNodeTitle(label.text ?? '', { width: body.width, height: body.height, scaleX: body.scaleX, scaleY: body.scaleY }, factor, (fontSize, width) => {
    label.set({ fontSize, width });
    label.initDimensions();
    return label.height;
  });
  label.set({ fontSize: fit.fontSize, width: fit.width, left: body.left, top: body.top, originX: 'center', originY: 'center' });
  label.initDimensions();
  label.setCoords();
  node.set('dirty', true);
}

/** Bakes a node's scale into its body so that the title is refitted, not stretched. */
export function settleNodeScale(node: NodeGroup): boolean {
  if (Math.abs(node.scaleX - 1) < 1e-6 && Math.abs(node.scaleY - 1) < 1e-6) return false;
  const body = nodeBody(node);
  const w = body.width * body.scaleX * node.scaleX;
  const h = body.height * body.scaleY * node.scaleY;
  const centre = node.getCenterPoint();
  if (body instanceof Rect) body.set({ width: w, height: h, scaleX: 1, scaleY: 1 });
  else if (body instanceof Ellipse) body.set({ rx: w / 2, ry: h / 2, scaleX: 1, scaleY: 1 });
  else if (body instanceof Polygon) {
    body.set({ points: [{ x: 0, y: -h / 2 }, { x: w / 2, y: 0 }, { x: 0, y: h / 2 }, { x: -w / 2, y: 0 }], scaleX: 1, scaleY: 1 });
    body.setDimensions();
  }
  body.set({ left: 0, top: 0 });
  node.set({ scaleX: 1, scaleY: 1 });
  fitTitle(node);
  node.triggerLayout();
  node.setPositionByOrigin(centre, 'center', 'center');
  node.setCoords();
  return true;
}

/** How routing and snapping see a node: its body's shape, own size and full transform. */
export function nodeFrame(node: NodeGroup): NodeFrame {
  const body = nodeBody(node);
  return { id: String((node as { sketchloomId?: unknown }).sketchloomId ?? ''), shape: node.sketchloomNode, width: body.width, height: body.height, matrix: body.calcTransformMatrix() as unknown as Matrix };
}
