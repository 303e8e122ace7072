// What the style panel shows for the current target (the selection, or the tool with nothing
// selected): the header title, which sections appear and the values in effect.
import { type FabricObject, Group } from 'fabric';
import { normaliseColour } from '../palette/normalise';
import { isToken } from '../palette';
import { isConnector } from '../flow/connectors';
import { isMindTopic, isNode } from '../flow/nodes';
import { objectKind } from '../selection/kinds';
import { brushLabelKey, isBrushKind } from '../tools/brushes';
import type { TextStyle } from '../tools/host';
import type { ToolName } from '../tools/tool-keys';
import type { Tools } from '../tools/tools';
import type { NodeStyle } from '../flow/nodes';
import { bodyOf, hasOutline, isConnectorTool, isNodeTool, isShapeTool } from './styling';

export const MIXED = 'mixed';
export const DEFAULT_LABEL_COLOUR = '#18181b';

export interface Sections {
  colour: boolean;
  brush: boolean;
  width: boolean;
  nodeText: boolean;
  text: boolean;
  fill: boolean;
}

export interface StyleView {
  title: string;
  sections: Sections;
  outline: boolean;
  fillTitle: 'inspect.fill' | 'inspect.textBg';
  /** "" (none), a lower-case hex colour, "custom" or "mixed". */
  colour: string;
  /** The token in effect, null for a fixed colour, "mixed" when they differ. */
  token: string | null;
  width: number | null;
  fill: string;
  text: TextStyle;
  labelColour: string;
}

const TOOL_LABELS: Partial<Record<ToolName, string>> = {
  arrow: 'flow.connectors', line: 'flow.connectors', 'flow-rectangle': 'flow.rect', 'flow-diamond': 'flow.diamond',
  'flow-circle': 'flow.circle', 'flow-ellipse': 'flow.ellipse', mindmap: 'mind.tool', magnet: 'magnet.tool',
};

/** One value when all agree, else "mixed". */
function agreed<T>(values: T[]): T | typeof MIXED | undefined {
  const [first] = values;
  return values.every((v) => v === first) ? first : MIXED;
}

function colourOf(object: FabricObject): string {
  const kind = objectKind(object);
  const o = object as { sketchloomColor?: unknown; stroke?: unknown; fill?: unknown; strokeWidth?: unknown };
  if (kind === 'text') return normaliseColour(o.fill);
  if (kind === 'stroke') return normaliseColour(o.sketchloomColor ?? (o.stroke && o.strokeWidth ? o.stroke : o.fill));
  return normaliseColour(bodyOf(object).stroke);
}

function widthOf(object: FabricObject): number | undefined {
  const kind = objectKind(object);
  if (kind === 'shape') return bodyOf(object).strokeWidth;
  if (kind === 'stroke') {
    const base = (object as { sketchloomBaseWidth?: unknown }).sketchloomBaseWidth;
    return typeof base === 'number' ? base : object.strokeWidth;
  }
  return undefined;
}

function fillOf(object: FabricObject): string | undefined {
  if (objectKind(object) === 'text') return normaliseColour((object as { textBackgroundColor?: unknown }).textBackgroundColor);
  if (hasOutline(object)) return normaliseColour(bodyOf(object).fill);
  return undefined;
}

function titleOf(selection: FabricObject[], tools: Tools, t: (key: string, p?: Record<string, unknown>) => string): string {
  const dot = (a: string, b: string) => `${a} · ${b}`;
  if (selection.length > 1) return t('ui.objects', { n: selection.length });
  const [object] = selection;
  if (!object) {
    if (tools.tool === 'pen') return dot(t('tool.pen'), t(brushLabelKey(tools.brushKind)));
    return t(TOOL_LABELS[tools.tool] ?? `tool.${tools.tool}`);
  }
  if (isMindTopic(object)) return t('mind.tool');
  if (isNode(object)) return t('flow.nodes');
  if (isConnector(object)) return t('flow.connectors');
  switch (objectKind(object)) {
    case 'text':
      return t('tool.text');
    case 'image':
      return t('ui.image');
    case 'stroke': {
      const brush = (object as { sketchloomBrushKind?: unknown }).sketchloomBrushKind;
      return isBrushKind(brush) ? dot(t('ui.stroke'), t(brushLabelKey(brush))) : t('ui.stroke');
    }
    case 'magnet':
      return dot(t('magnet.tool'), t(`magnet.${(object as { sketchloomMagnet?: unknown }).sketchloomMagnet}`));
    default:
      return t('ui.shape');
  }
}

export function styleView(
  selection: FabricObject[], tools: Tools, overrides: Partial<NodeStyle>, t: (key: string, p?: Record<string, unknown>) => string,
): StyleView {
  const tool = tools.tool;
  const style = tools.style;
  const none = selection.length === 0;
  const kinds = selection.map(objectKind);
  const all = (test: (k: string) => boolean) => kinds.length > 0 && kinds.every(test);
  const flowTool = isNodeTool(tool) || isConnectorTool(tool);
  const texts = selection.filter((o) => objectKind(o) === 'text');
  const outline = none ? isShapeTool(tool) || isNodeTool(tool) : selection.some(hasOutline);
  const fillable = none ? isShapeTool(tool) || isNodeTool(tool) || tool === 'text' : selection.some((o) => fillOf(o) !== undefined);
  const sections: Sections = {
    colour: none ? tool !== 'magnet' : !all((k) => k === 'magnet'),
    brush: none && tool === 'pen',
    width: none ? tool !== 'text' && tool !== 'magnet' : !all((k) => k === 'text' || k === 'magnet'),
    nodeText: none ? flowTool : selection.some((o) => isNode(o) || isConnector(o)),
    text: none ? tool === 'text' : texts.length > 0,
    fill: fillable,
  };
  const coloured = selection.filter((o) => objectKind(o) !== 'magnet');
  let colour: string;
  let token: string | null;
  if (coloured.length) {
    colour = agreed(coloured.map(colourOf)) ?? '';
    const tokens = coloured.map((o) => {
      const value = (o as { sketchloomColorToken?: unknown }).sketchloomColorToken;
      return isToken(value) ? value : null;
    });
    token = agreed(tokens) ?? null;
  } else if (none && flowTool && overrides.stroke !== undefined) {
    [colour, token] = [normaliseColour(overrides.stroke), overrides.token ?? null];
  } else if (none && isShapeTool(tool) && style.outlineHidden) {
    [colour, token] = ['', null];
  } else {
    [colour, token] = [normaliseColour(style.colour), isToken(style.token) ? style.token : null];
  }
  const widths = selection.map(widthOf).filter((w): w is number => w !== undefined);
  const width = widths.length ? (agreed(widths) === MIXED ? null : (widths[0] as number)) : none && flowTool && overrides.strokeWidth ? overrides.strokeWidth : style.width;
  const fills = selection.map(fillOf).filter((f): f is string => f !== undefined);
  const fill = fills.length ? (agreed(fills) as string) : normaliseColour(tool === 'text' ? style.text.textBackgroundColor : style.fill);
  const firstText = texts[0] as unknown as Partial<TextStyle> | undefined;
  const text = firstText ? { ...style.text, ...pickText(firstText) } : { ...style.text };
  const labels = selection.flatMap((o) => {
    if (isConnector(o)) return [normaliseColour((o as { sketchloomConnection?: { titleColor?: unknown } }).sketchloomConnection?.titleColor) || DEFAULT_LABEL_COLOUR];
    if (isNode(o) && o instanceof Group) return [normaliseColour(o.getObjects()[1]?.fill) || DEFAULT_LABEL_COLOUR];
    return [];
  });
  const labelColour = labels[0] ?? overrides.textColour ?? DEFAULT_LABEL_COLOUR;
  return {
    title: titleOf(selection, tools, t), sections, outline, fillTitle: tool === 'text' || texts.length ? 'inspect.textBg' : 'inspect.fill',
    colour, token, width, fill, text, labelColour,
  };
}

function pickText(source: Partial<TextStyle>): Partial<TextStyle> {
  const keys = ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'underline', 'lineHeight', 'textAlign', 'textBackgroundColor'] as const;
  return Object.fromEntries(keys.filter((k) => source[k] !== undefined).map((k) => [k, source[k]]));
}
