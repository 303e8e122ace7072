// Browser side of the diagram tests: the real canvas engine on a bare page, driven by the mouse
// from tests/browser/flow.test.mjs.
import { FabricImage, type FabricObject } from 'fabric';
import type { Anchor } from '../../src/diagram';
import type { CanvasEngine } from '../../src/engine/engine';
import { mountEngine } from './engine-page';
import { ContextMenu } from '../../src/editor/context-menu';
import { objectKind } from '../../src/selection/kinds';
import { styleView } from '../../src/styling/view';

// A 1 × 1 PNG.
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
import { type Connector, isConnector, sceneBox } from '../../src/flow/connectors';
import { isConnectorLabel } from '../../src/flow/labels';
import { deleteWithSubtrees } from '../../src/flow/mind-map';
import { type NodeGroup, isNode, nodeLabel, nodeTitle } from '../../src/flow/nodes';
import { CUSTOM_KEYS } from '../../src/model';
import type { ToolName } from '../../src/tools/tool-keys';

const TEXTS: Record<string, string> = {
  'engine.branchYes': 'Yes', 'engine.branchNo': 'No', 'mind.root': 'Central topic', 'mind.topic': 'Branch topic',
  'mind.hint': 'Tab adds a child · Enter to finish · Shift+Enter for a new line', 'ui.shortcutHint': '⌘↵ Done · Esc Cancel',
};

let engine: CanvasEngine;
let commits = 0;

let menuActions: string[] = [];

/** The page's canvas context menu over the engine; what it runs is recorded. */
function mountMenu(): void {
  (document.body.firstElementChild as HTMLElement).id = 'paper';
  const menu = document.createElement('div');
  menu.id = 'context-menu';
  menu.hidden = true;
  document.body.append(menu);
  menuActions = [];
  const dispatch = Object.assign((action: string) => void menuActions.push(action), { has: () => true });
  new ContextMenu(engine, dispatch, () => true, () => {});
}

/** The open context menu's actions, and the object then selected. */
function menuState() {
  const menu = document.getElementById('context-menu') as HTMLElement;
  const active = engine.canvas.getActiveObject() as { sketchloomId?: string } | undefined;
  return {
    open: !menu.hidden,
    actions: [...menu.querySelectorAll<HTMLElement>('[data-menu-action]')].map((b) => b.dataset.menuAction),
    active: active?.sketchloomId ?? null,
    ran: menuActions,
  };
}

/** The inspector's header for the current selection, or the tool with nothing selected. */
const inspectorTitle = () => styleView(engine.canvas.getActiveObjects(), engine.tools.tools, {}, (key) => TEXTS[key] ?? key).title;

/** Puts a picture without a declared kind on the canvas, as another program may write one, and selects it. */
async function addPlainImage(): Promise<string> {
  const image = await FabricImage.fromURL(PIXEL);
  image.set({ left: 100, top: 100, scaleX: 80, scaleY: 80 });
  engine.canvas.add(image);
  engine.canvas.setActiveObject(image);
  return objectKind(image);
}

/** Where a connector's label sits on the page. */
function labelCentre(connectorId: string) {
  const label = engine.canvas.getObjects().find((o) => isConnectorLabel(o) && o.sketchloomConnectionLabel === connectorId) as FabricObject;
  const [a, , , d, e, f] = engine.canvas.viewportTransform;
  const c = label.getCenterPoint();
  return { x: c.x * a + e, y: c.y * d + f };
}

function mount(): void {
  engine = mountEngine(engine, (key) => TEXTS[key] ?? key);
  mountMenu();
  commits = 0;
  engine.onChange((reason) => void (reason === 'edit' && (commits += 1)));
  engine.setTool('select');
}

const byId = (id: string) => engine.canvas.getObjects().find((o) => (o as { sketchloomId?: string }).sketchloomId === id);
const records = () => engine.snapshot().json.objects;

function addNode(shape: 'rectangle' | 'diamond', x: number, y: number, title = ''): string {
  const node = engine.flow.createNode(shape, x, y, { title });
  engine.beginEdit();
  engine.canvas.add(node);
  engine.commit();
  return (node as { sketchloomId?: string }).sketchloomId as string;
}

/** The lines a node of this size shows its title in, with the label's box width. */
function titleLines(title: string, width?: number, height?: number) {
  const label = nodeLabel(engine.flow.createNode('rectangle', 400, 300, { title, width, height }));
  return { lines: label.textLines.map(String), width: label.width, splitByGrapheme: label.splitByGrapheme, record: label.toObject().splitByGrapheme };
}

function connect(from: string, fromAnchor: Anchor, to: string, toAnchor: Anchor): string {
  engine.beginEdit();
  const c = engine.flow.connectNodes(byId(from) as NodeGroup, fromAnchor, byId(to) as NodeGroup, toAnchor);
  engine.canvas.add(c);
  engine.commit();
  return c.sketchloomId as string;
}

/** Moves a node's centre as a drag does: live re-routing on the way, a commit at the end. */
function moveNode(id: string, x: number, y: number): void {
  const node = byId(id) as FabricObject;
  engine.beginEdit();
  node.setPositionByOrigin({ x, y } as never, 'center', 'center');
  node.setCoords();
  engine.canvas.fire('object:moving', { target: node } as never);
  engine.commit();
}

/** Hides or shows an object and commits, as the layer actions do. */
function setVisible(id: string, visible: boolean): void {
  engine.beginEdit();
  (byId(id) as FabricObject).set({ visible });
  engine.commit();
}

function connection(id: string) {
  return (byId(id) as Connector).sketchloomConnection;
}

function select(id: string): void {
  engine.canvas.setActiveObject(byId(id) as FabricObject);
  engine.canvas.requestRenderAll();
}

function state() {
  const objects = engine.canvas.getObjects();
  const active = engine.canvas.getActiveObject();
  const editor = document.querySelector<HTMLTextAreaElement>('[data-flow-text-editor]');
  const hint = document.querySelector<HTMLElement>('[data-flow-text-hint]');
  return {
    commits,
    tool: engine.tools.tools.tool,
    nodes: objects.filter(isNode).map((n) => ({ id: (n as { sketchloomId?: string }).sketchloomId, shape: n.sketchloomNode, title: nodeTitle(n), box: sceneBox(n), topic: n.sketchloomMindTopic ?? null })),
    connectors: objects.filter(isConnector).map((c) => ({ id: c.sketchloomId, record: c.sketchloomConnection, index: objects.indexOf(c) })),
    labels: objects.filter(isConnectorLabel).map((l) => ({ text: l.text, of: l.sketchloomConnectionLabel, index: objects.indexOf(l), left: l.left, top: l.top, width: l.width })),
    active: active ? (active as { sketchloomId?: string }).sketchloomId ?? active.type : null,
    editor: editor && !editor.hidden ? { value: editor.value, hint: hint?.textContent, focused: document.activeElement === editor } : null,
    hintBox: hint && !hint.hidden ? hint.getBoundingClientRect().toJSON() : null,
    area: (hint?.parentElement ?? document.body).getBoundingClientRect().toJSON(),
    view: [...engine.canvas.viewportTransform],
  };
}

async function reload(): Promise<ReturnType<typeof state>> {
  const saved = JSON.parse(JSON.stringify(engine.snapshot()));
  await engine.load(saved);
  return state();
}

async function loadRecords(objects: unknown[]): Promise<ReturnType<typeof state>> {
  await engine.load({ version: 4, json: { version: '7.4.0', objects }, background: 'paper', updatedAt: 1 });
  return state();
}

Object.assign(window, {
  harness: {
    mount, addNode, titleLines, connect, setVisible, moveNode, connection, state, select, reload, loadRecords, menuState, labelCentre, inspectorTitle, addPlainImage,
    records: () => records().map((r) => Object.fromEntries(Object.entries(r).filter(([k]) => ['type', ...CUSTOM_KEYS].includes(k)))),
    setTool: (tool: ToolName) => engine.setTool(tool),
    nextStep: (anchor: Anchor) => (engine.flow.addNextFlowStep(anchor) as { sketchloomId?: string } | null)?.sketchloomId ?? null,
    setTitle: (text: string) => engine.flow.setShapeTitle(text),
    key: (key: string, shift = false) => engine.flow.handleKey(new KeyboardEvent('keydown', { key, shiftKey: shift })),
    deleteSelected: () => {
      engine.beginEdit();
      deleteWithSubtrees(engine.canvas, engine.canvas.getActiveObjects());
      engine.commit();
    },
    undo: () => engine.undo(),
    /** Screen point of a node's port (for real mouse drags). */
    portOnScreen: (id: string, anchor: number) => {
      const n = byId(id) as FabricObject;
      const b = sceneBox(n);
      const c = { x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2 };
      const p = [{ x: c.x, y: b.top }, { x: b.right, y: c.y }, { x: c.x, y: b.bottom }, { x: b.left, y: c.y }][anchor] as { x: number; y: number };
      const v = engine.canvas.viewportTransform;
      return { x: p.x * v[0] + v[4], y: p.y * v[3] + v[5] };
    },
  },
});
