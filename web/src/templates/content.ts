// What each template puts on the canvas, built with the flowchart API and plain Fabric objects.
// Colours are those of the light palette of the template's paper; inserting re-applies them.
import { type Canvas, type FabricObject, Group, IText, Path, Rect, Textbox } from 'fabric';
import type { Anchor, NodeShape } from '../diagram';
import type { Flow } from '../flow/flow';
import { createBranch, createTopic, layoutTrees } from '../flow/mind-map';
import { type NodeGroup, tokenNodeStyle } from '../flow/nodes';
import { type ColourContext, type Token, fillColour, tokenColour } from '../palette';
import { DEFAULT_FONT_FAMILY } from '../tools/text';
import { type BoardPiece, boardPieces } from './board-layout';
import type { Template } from './catalogue';

export interface ContentHost {
  canvas: Canvas;
  flow: Flow;
  t: (key: string) => string;
  /** Right to left (Arabic). */
  rtl: boolean;
  /** Notes wrap between any two characters (Chinese, Japanese). */
  byGrapheme: boolean;
}

/** Adds the content in phases (nodes before the connectors that route around them); answers what to select. */
type Add = (...objects: FabricObject[]) => void;

const TOP: Anchor = 0;
const RIGHT: Anchor = 1;
const BOTTOM: Anchor = 2;
const LEFT: Anchor = 3;

function text(value: string, x: number, y: number, size: number, token: Token, light: ColourContext, anchor: 'left' | 'right' = 'left', weight = '600'): IText {
  const object = new IText(value, {
    left: x, top: y, originX: anchor, originY: 'top', textAlign: anchor, fontSize: size, fontWeight: weight,
    fontFamily: DEFAULT_FONT_FAMILY, fill: tokenColour(token, light),
  });
  return Object.assign(object, { sketchloomKind: 'text', sketchloomColorToken: token });
}

function frame(x: number, y: number, width: number, height: number, token: Token, light: ColourContext,
  extra: { rx?: number; dash?: number[]; opacity?: number } = {}): Rect {
  const rect = new Rect({
    left: x, top: y, originX: 'left', originY: 'top', width, height, rx: extra.rx ?? 6, ry: extra.rx ?? 6, fill: '',
    stroke: tokenColour(token, light), strokeWidth: 1.5, strokeDashArray: extra.dash ?? null, opacity: extra.opacity ?? 0.65,
    strokeUniform: false, perPixelTargetFind: true,
  });
  return Object.assign(rect, { sketchloomKind: 'shape', sketchloomColorToken: token, sketchloomBaseWidth: 1.5 });
}

function boardObject(piece: BoardPiece, host: ContentHost, light: ColourContext): FabricObject {
  switch (piece.kind) {
    case 'text':
      return text(piece.text, piece.x, piece.y, piece.size, piece.token, light, piece.anchor);
    case 'frame':
      return frame(piece.x, piece.y, piece.width, piece.height, piece.token, light);
    case 'note': {
      const note = new Textbox(piece.text, {
        left: piece.x, top: piece.y, originX: 'left', originY: 'top', width: piece.width, fontSize: 18,
        fontFamily: DEFAULT_FONT_FAMILY, fill: tokenColour('ink', light), textAlign: piece.align, splitByGrapheme: piece.byGrapheme,
      });
      return Object.assign(note, { sketchloomKind: 'text', sketchloomColorToken: 'ink' });
    }
    case 'card':
      return host.flow.createNode('rectangle', piece.x + piece.width / 2, piece.y + piece.height / 2,
        { title: piece.text, width: piece.width, height: piece.height, style: tokenNodeStyle('rectangle', piece.token) });
  }
}

type Bounds = [x: number, y: number, width: number, height: number];

function node(host: ContentHost, shape: NodeShape, [x, y, width, height]: Bounds, titleKey: string): NodeGroup {
  return host.flow.createNode(shape, x + width / 2, y + height / 2, { title: host.t(titleKey), width, height, style: tokenNodeStyle(shape) });
}

type Link = [from: NodeGroup, fromAnchor: Anchor, to: NodeGroup, toAnchor: Anchor, titleKey?: string];

function connect(host: ContentHost, add: Add, links: Link[], light: ColourContext): void {
  for (const [from, a, to, b, title] of links) {
    add(host.flow.connectNodes(from, a, to, b, { title: title ? host.t(title) : undefined, stroke: tokenColour('graphite', light), token: 'graphite' }));
  }
}

function approvalFlow(host: ContentHost, add: Add, light: ColourContext): void {
  const start = node(host, 'ellipse', [100, 0, 180, 56], 'template.start');
  const proposal = node(host, 'rectangle', [70, 110, 240, 70], 'template.proposal');
  const decision = node(host, 'diamond', [60, 240, 260, 130], 'template.approved');
  const release = node(host, 'ellipse', [100, 440, 180, 56], 'template.release');
  add(start, proposal, decision, release);
  connect(host, add, [
    [start, BOTTOM, proposal, TOP],
    [proposal, BOTTOM, decision, TOP],
    [decision, BOTTOM, release, TOP, 'template.approve'],
    [decision, RIGHT, proposal, RIGHT, 'template.revise'],
  ], light);
}

function systemFlow(host: ContentHost, add: Add, light: ColourContext): void {
  const client = node(host, 'ellipse', [40, 140, 170, 56], 'template.client');
  const gateway = node(host, 'rectangle', [270, 134, 185, 68], 'template.gateway');
  const cache = node(host, 'diamond', [520, 108, 200, 120], 'template.cache');
  const response = node(host, 'ellipse', [790, 140, 170, 56], 'template.response');
  const service = node(host, 'rectangle', [528, 300, 184, 68], 'template.service');
  add(client, gateway, cache, response, service);
  connect(host, add, [
    [client, RIGHT, gateway, LEFT],
    [gateway, RIGHT, cache, LEFT],
    [cache, RIGHT, response, LEFT, 'template.cacheHit'],
    [cache, BOTTOM, service, TOP, 'template.cacheMiss'],
    [service, RIGHT, response, BOTTOM],
  ], light);
}

function presentationFrame(host: ContentHost, add: Add, light: ColourContext, titleKey: string): void {
  const [x, anchor] = host.rtl ? [912, 'right' as const] : [48, 'left' as const];
  add(
    frame(0, 0, 960, 540, 'graphite', light, { rx: 14, dash: [8, 6], opacity: 0.6 }),
    text(host.t(titleKey), x, 44, 34, 'ink', light, anchor),
    text(host.t('template.presentationHint'), x, 96, 16, 'graphite', light, anchor, 'normal'),
  );
}

/** Grid lines every 20 units inside a width × height box. */
export function gridLines(width: number, height: number, step = 20): string {
  const parts: string[] = [];
  for (let x = step; x < width; x += step) parts.push(`M${x} 0V${height}`);
  for (let y = step; y < height; y += step) parts.push(`M0 ${y}H${width}`);
  return parts.join('');
}

function coordinateGrid(host: ContentHost, add: Add, light: ColourContext): void {
  const shape = <T extends FabricObject>(object: T, token: Token, width: number, fillToken?: Token, strength?: number): T =>
    Object.assign(object, { sketchloomKind: 'shape', sketchloomColorToken: token, sketchloomBaseWidth: width },
      fillToken ? { sketchloomFillToken: fillToken, sketchloomFillStrength: strength } : {});
  const box = shape(new Rect({ left: 0, top: 0, originX: 'left', originY: 'top', width: 640, height: 420, fill: fillColour('sage', light, 0.04), stroke: '#b9c8bd', strokeWidth: 1 }), 'sage', 1, 'sage', 0.04);
  const lines = shape(new Path(gridLines(640, 420), { fill: '', stroke: '#4d735c', strokeWidth: 1, opacity: 0.22 }), 'sage', 1);
  const axes = shape(new Path('M320 220H600M460 60V380', { fill: '', stroke: '#53695a', strokeWidth: 2 }), 'teal', 2);
  const group = new Group([box, lines, axes], { originX: 'left', originY: 'top' });
  Object.assign(group, { sketchloomKind: 'shape' });
  const label = (value: string, x: number, y: number) => {
    const object = new IText(value, { left: x, top: y, originX: 'left', originY: 'top', fontFamily: 'Arial', fontSize: 20, fill: '#263e32' });
    return Object.assign(object, { sketchloomKind: 'text', sketchloomColorToken: 'ink' });
  };
  add(group, label(host.t('template.mathNotes'), 20, 20), label('y = f(x)', 20, 330), label('x', 610, 206), label('y', 468, 30));
}

function mindMap(host: ContentHost, add: Add): NodeGroup {
  const root = createTopic(true, host.t('mind.root'), 0, 0, null, 0);
  const rootId = (root as { sketchloomId?: string }).sketchloomId as string;
  const children = ['mind.ideas', 'mind.questions', 'mind.next'].map((key, i) => createTopic(false, host.t(key), 200, 0, rootId, i));
  add(root, ...children);
  layoutTrees(host.canvas, [rootId]);
  for (const child of children) {
    const branch = createBranch(root, child, host.canvas.getObjects());
    add(branch);
    host.canvas.moveObjectTo(branch, 0);
  }
  return root;
}

/**
 * Adds a template's content to the canvas through `add` (which also colours for the current
 * context); answers the object to select, if any.
 */
export function addTemplateContent(template: Template, host: ContentHost, add: Add): FabricObject | null {
  const light: ColourContext = { appearance: 'light', paper: template.paper };
  const { content } = template;
  switch (content.kind) {
    case 'board':
      add(...boardPieces(content.board, host.t(template.titleKey), host).map((piece) => boardObject(piece, host, light)));
      return null;
    case 'approval':
      approvalFlow(host, add, light);
      return null;
    case 'system':
      systemFlow(host, add, light);
      return null;
    case 'presentation':
      presentationFrame(host, add, light, content.title);
      return null;
    case 'coordinates':
      coordinateGrid(host, add, light);
      return null;
    case 'mindmap':
      return mindMap(host, add);
    case 'empty':
    case 'sample':
      return null;
  }
}
