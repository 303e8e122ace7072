// The style-applying operations behind the style panel: colour, width, fill or highlight, title
// colour and text style. Each is one undo step for the selected objects; with nothing selected
// they change what the current tool draws next.
import { type FabricObject, Group, IText, Polygon } from 'fabric';
import { type ColourContext, applyMainColour, isToken, tokenColour } from '../palette';
import { normaliseColour } from '../palette/normalise';
import { liveTint } from '../palette/live';
import { isConnector } from '../flow/connectors';
import type { NodeStyle } from '../flow/nodes';
import { isNode } from '../flow/nodes';
import { labelTarget, objectKind } from '../selection/kinds';
import type { TextStyle } from '../tools/host';
import type { Tools } from '../tools/tools';
import type { ToolName } from '../tools/tool-keys';
import { outlineWidth, widenOutline } from './outline-width';

export const WIDTH_RANGE = [1, 80] as const;
export const clampWidth = (w: number): number => Math.min(WIDTH_RANGE[1], Math.max(WIDTH_RANGE[0], Math.round(w)));

export interface StylingHost {
  /** What the node, line and arrow tools draw with, set while one of them is active with nothing selected. */
  readonly flow: { overrides: Partial<NodeStyle>; setShapeTextColor(colour: string): void };
  selection(): FabricObject[];
  beginEdit(): void;
  commit(): void;
  colourContext(): ColourContext;
  readonly tools: Tools;
}

const SHAPE_TOOLS: readonly ToolName[] = ['rectangle', 'ellipse'];
const NODE_TOOLS: readonly ToolName[] = ['flow-rectangle', 'flow-diamond', 'flow-circle', 'flow-ellipse'];
const CONNECTOR_TOOLS: readonly ToolName[] = ['line', 'arrow'];

export const isShapeTool = (tool: ToolName): boolean => SHAPE_TOOLS.includes(tool);
export const isNodeTool = (tool: ToolName): boolean => NODE_TOOLS.includes(tool);
export const isConnectorTool = (tool: ToolName): boolean => CONNECTOR_TOOLS.includes(tool);

/** The part of a shape that carries its outline and fill: a node's body, else the shape. */
export const bodyOf = (object: FabricObject): FabricObject =>
  isNode(object) && object instanceof Group ? (object.getObjects()[0] ?? object) : object;

/** Shapes whose outline the colour sets (connectors are coloured as lines). */
export const hasOutline = (object: FabricObject): boolean => objectKind(object) === 'shape' && !isConnector(object);

export class Styling {
  /** While a label is dragged, changes join the undo step its first change took. */
  private gesture: 'idle' | 'open' | 'recorded' = 'idle';

  constructor(private readonly host: StylingHost) {}

  private get tool(): ToolName {
    return this.host.tools.tool;
  }

  /** Whether a node or connector tool is active with nothing selected: its overrides change. */
  private flowToolOnly(): boolean {
    return !this.host.selection().length && (isNodeTool(this.tool) || isConnectorTool(this.tool));
  }

  beginGesture(): void {
    this.gesture = 'open';
  }

  endGesture(): void {
    this.gesture = 'idle';
  }

  private edit(): void {
    if (this.gesture === 'recorded') return;
    this.host.beginEdit();
    if (this.gesture === 'open') this.gesture = 'recorded';
  }

  /** Whether the colour acts on an outline (shape bodies, or a shape or node tool with nothing selected). */
  outlineTarget(): boolean {
    const selection = this.host.selection();
    return selection.length ? selection.some(hasOutline) : isShapeTool(this.tool) || isNodeTool(this.tool);
  }

  setColor(value: string, token: string | null): void {
    const outline = this.outlineTarget();
    const colour = outline ? normaliseColour(value) : value;
    if (colour === 'custom') return;
    if (this.flowToolOnly()) {
      Object.assign(this.host.flow.overrides, { stroke: colour, token: colour ? token : null });
      return;
    }
    const style = this.host.tools.style;
    const selection = this.host.selection().filter((o) => objectKind(o) !== 'magnet');
    if (!colour) {
      if (!outline) return;
      if (!selection.length) {
        style.outlineHidden = true;
        return;
      }
      this.edit();
      for (const object of selection.filter(hasOutline)) {
        bodyOf(object).set('stroke', null);
        Object.assign(object, { sketchloomColorToken: null });
        object.set('dirty', true);
      }
      this.host.commit();
      return;
    }
    this.host.tools.setColor(colour, token);
    if (!selection.length) {
      if (isShapeTool(this.tool)) style.outlineHidden = false;
      return;
    }
    this.edit();
    for (const object of selection) {
      applyMainColour(object, colour, liveTint);
      Object.assign(object, { sketchloomColorToken: token });
      if (isNode(object)) delete (bodyOf(object) as { sketchloomColorToken?: unknown }).sketchloomColorToken;
      object.set('dirty', true);
    }
    this.host.commit();
  }

  setSmartColor(token: string): void {
    if (!isToken(token)) return;
    this.setColor(tokenColour(token, this.host.colourContext()), token);
  }

  setWidth(value: number): void {
    const width = clampWidth(Number.isFinite(value) ? value : WIDTH_RANGE[0]);
    if (this.flowToolOnly()) {
      this.host.flow.overrides.strokeWidth = width;
      return;
    }
    this.host.tools.setWidth(width);
    const selection = this.host.selection();
    if (!selection.length) return;
    this.edit();
    for (const object of selection) widen(object, width);
    this.host.commit();
  }

  setElementBackground(value: string): void {
    if (value === 'custom') return;
    const selection = this.host.selection();
    if (!selection.length) {
      if (this.tool === 'text') this.host.tools.setTextStyle({ textBackgroundColor: value });
      else this.host.tools.setFill(value || 'transparent');
      if (isNodeTool(this.tool)) this.host.flow.overrides.fill = value;
      return;
    }
    const targets = selection.flatMap((object): Array<[FabricObject, string]> => {
      if (objectKind(object) === 'text' && labelTarget(object) === undefined) return [[object, 'textBackgroundColor']];
      if (hasOutline(object)) return [[bodyOf(object), 'fill']];
      return [];
    });
    const changing = targets.filter(([target, key]) => target.get(key) !== value || (target as { sketchloomFillToken?: unknown }).sketchloomFillToken !== undefined);
    if (!changing.length) return;
    this.edit();
    for (const [target, key] of changing) {
      target.set(key, value);
      delete (target as { sketchloomFillToken?: unknown }).sketchloomFillToken;
      target.group?.set('dirty', true);
    }
    this.host.commit();
  }

  /** Title colour of nodes and connectors (the node tools' label colour with nothing selected). */
  setShapeTextColor(colour: string): void {
    this.host.flow.setShapeTextColor(colour);
  }

  setTextStyle(partial: Partial<TextStyle>): void {
    this.host.tools.setTextStyle(partial);
    const texts = this.host.selection().filter((o): o is IText => o instanceof IText && labelTarget(o) === undefined && objectKind(o) === 'text');
    if (!texts.length) return;
    this.edit();
    for (const text of texts) {
      text.set(partial as Partial<IText>);
      text.initDimensions();
      text.setCoords();
    }
    this.host.commit();
  }
}

/** Gives one object a new width: shapes their outline, vector strokes their line; rasters stay. */
function widen(object: FabricObject, width: number): void {
  const kind = objectKind(object);
  const type = object.type.toLowerCase();
  if (kind === 'shape') {
    const body = bodyOf(object);
    const centre = body.getRelativeCenterPoint();
    body.set('strokeWidth', width);
    body.setPositionByOrigin(centre, 'center', 'center');
    if (body !== object && object instanceof Group) object.triggerLayout();
    Object.assign(body === object ? object : body, { sketchloomBaseWidth: width });
    object.setCoords();
    return;
  }
  if (kind !== 'stroke' || type === 'image') return;
  const keys = object as { sketchloomBaseWidth?: unknown };
  const centre = object.getRelativeCenterPoint();
  if (object instanceof Polygon && object.points.length >= 4) {
    const old = typeof keys.sketchloomBaseWidth === 'number' && keys.sketchloomBaseWidth > 0 ? keys.sketchloomBaseWidth : outlineWidth(object.points);
    object.set('points', widenOutline(object.points, width, old));
    object.setDimensions();
  } else if (type === 'circle') {
    object.set('radius', width / 2);
  } else if (type === 'path') {
    object.set('strokeWidth', width);
  } else {
    return;
  }
  object.setPositionByOrigin(centre, 'center', 'center');
  keys.sketchloomBaseWidth = width;
  object.setCoords();
  object.set('dirty', true);
}
