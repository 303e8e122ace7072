// Flowcharts and mind maps on the engine: keeps connectors routed and labels in line after every
// commit, load and move; runs the node, line, arrow and mind-map tools, port and end handles, next
// steps and branches and the title editor; the on-canvas marks are drawn by ./marks.
import type { Canvas, FabricObject, TPointerEvent, TPointerEventInfo } from 'fabric';
import { type Anchor, type NodeFrame, type NodeShape, type Point, insertTopic, nextStepCentre, oppositeAnchor, portPoint, snapToPort } from '../diagram';
import { newId } from '../model/ids';
import type { ColourContext } from '../palette';
import { applyLivePalette } from '../palette/live';
import type { DrawingStyle } from '../tools/host';
import type { ToolName } from '../tools/tool-keys';
import { ConnectionDrag } from './connect-drag';
import {
  CONNECTOR_STROKE, CONNECTOR_WIDTH, type Connector, type PortConnection, connectPorts, connectorsOf, isBound, isConnector, reconnectEnd, rerouteAll, sceneBox,
} from './connectors';
import { connectorControls, nodeControls } from './controls';
import { adoptLabel, isConnectorLabel, normaliseLabels, replaceLabels } from './labels';
import { drawFlowMarks } from './marks';
import { createBranch, createTopic, forestOf, layoutTrees } from './mind-map';
import { NodePress } from './node-press';
import {
  NODE_SHAPE_DEFAULTS, type NodeGroup, type NodeStyle, createNode, idOf, isMindTopic, isNode, nodeFrame, nodeTitle,
  settleNodeScale,
} from './nodes';
import { TitleEditor, type TitleTarget, titleTargetOf } from './title-editor';
import { previewShapeTitle, setShapeTextColor, setShapeTitle } from './title-ops';
import { branchLabel, revealNode } from './next-step';

export interface FlowHost {
  readonly canvas: Canvas;
  /** The element over the canvas that holds the title editor. */
  readonly container: HTMLElement;
  beginEdit(): void;
  commit(): void;
  t(key: string): string;
  message(text: string): void;
  tool(): ToolName;
  switchTool(tool: ToolName): void;
  style(): DrawingStyle;
  restoring(): boolean;
  colourContext(): ColourContext;
  /** Applies a view transform as any other view change. */
  setView(view: [number, number, number, number, number, number]): void;
}

const NODE_TOOLS: Partial<Record<ToolName, NodeShape>> = {
  'flow-rectangle': 'rectangle', 'flow-diamond': 'diamond', 'flow-circle': 'circle', 'flow-ellipse': 'ellipse',
};

export const nodeShapeOfTool = (tool: ToolName): NodeShape | undefined => NODE_TOOLS[tool];

/** Screen pixels a press may move and still be a click. */
const CLICK_DISTANCE = 6;
const screenOf = (e: TPointerEvent): Point => ('clientX' in e ? { x: e.clientX, y: e.clientY } : { x: e.touches[0]?.clientX ?? 0, y: e.touches[0]?.clientY ?? 0 });

export class Flow {
  private press: NodePress | ConnectionDrag | null = null;
  /** A press on a port handle of the node that was already selected (a click there adds a next step). */
  private portPress: { node: NodeGroup; anchor: Anchor } | null = null;
  private labelPress: FabricObject | null = null;
  /** A press with the mind-map tool, placed as a central topic if it ends as a click. */
  private mindPress: { scene: Point; screen: Point } | null = null;
  /** Node style set by the inspector while a node tool is active; cleared on a tool change. */
  overrides: Partial<NodeStyle> = {};
  readonly titles: TitleEditor;

  constructor(private readonly host: FlowHost) {
    const canvas = host.canvas;
    canvas.targetFindTolerance = 8;
    canvas.on('object:added', ({ target }) => this.adopt(target));
    for (const event of ['object:moving', 'object:scaling', 'object:rotating'] as const) canvas.on(event, () => this.live());
    canvas.on('mouse:down', (e) => this.down(e));
    canvas.on('mouse:move', (e) => this.move(e));
    canvas.on('mouse:up', (e) => this.up(e));
    canvas.on('mouse:dblclick', ({ target }) => {
      const t = titleTargetOf(isConnectorLabel(target) ? this.connectorOfLabel(target) : target);
      if (t && host.tool() === 'select') this.titles.open(t);
    });
    canvas.on('after:render', ({ ctx }) =>
      drawFlowMarks(ctx as CanvasRenderingContext2D, canvas, (node, anchor) => this.flowBranchLabel(node, anchor), this.press instanceof ConnectionDrag ? this.press : null));
    window.addEventListener('blur', () => this.cancel());
    host.container.addEventListener('pointercancel', () => this.cancel());
    this.titles = new TitleEditor({
      canvas,
      t: host.t,
      titleOf: (t) => (isConnector(t) ? t.sketchloomConnection.title ?? '' : nodeTitle(t)),
      setTitle: (t, text) => this.setShapeTitle(text, true, t),
      previewTitle: (t, text) => this.previewShapeTitle(t, text),
      scheduleSave: () => undefined,
      focusTarget: (t) => {
        if (host.tool() !== 'select') host.switchTool('select');
        canvas.setActiveObject(t);
        canvas.requestRenderAll();
      },
      addChildTopic: () => this.addMindTopic('child'),
    }, host.container);
  }

  // ---- keeping the diagram consistent -------------------------------------------------------

  /** Part of every commit (and load): nodes settle their scale, connectors re-route, labels follow. */
  afterCommit(): void {
    const canvas = this.host.canvas;
    for (const o of canvas.getObjects()) if (isNode(o)) settleNodeScale(o);
    rerouteAll(canvas.getObjects());
    normaliseLabels(canvas);
    for (const c of connectorsOf(canvas.getObjects())) this.adopt(c);
  }

  /** While anything moves: connectors follow live, labels with them. */
  private live(): void {
    const canvas = this.host.canvas;
    if (rerouteAll(canvas.getObjects())) replaceLabels(canvas);
  }

  /** Behaviour that is not saved with the records: handles, locks, hit testing. */
  private adopt(object: FabricObject): void {
    if (isNode(object)) {
      object.set({ lockRotation: true, lockSkewingX: true, lockSkewingY: true, subTargetCheck: false, interactive: false });
      object.controls = nodeControls(this.portHandlers, !isMindTopic(object));
    } else if (isConnector(object)) {
      const branch = object.sketchloomConnection.mindBranch === true;
      const { start, end } = object.sketchloomConnection;
      const bound = isBound(start) || isBound(end);
      object.set({
        objectCaching: false, hasBorders: false, perPixelTargetFind: true, padding: 8, lockScalingX: true, lockScalingY: true, lockRotation: true,
        lockSkewingX: true, lockSkewingY: true, lockMovementX: bound, lockMovementY: bound, selectable: !branch, evented: !branch,
      });
      object.controls = branch ? {} : connectorControls(this.endHandlers);
    } else if (isConnectorLabel(object)) {
      adoptLabel(object);
    }
  }

  // ---- pointer ----------------------------------------------------------------------------------

  private readonly portHandlers = {
    press: (node: NodeGroup, anchor: Anchor, e: TPointerEvent) => {
      if (this.host.restoring()) return;
      const p = portPoint(nodeFrame(node), anchor);
      this.portPress = { node, anchor };
      this.press = new ConnectionDrag(this.connectHost, { x: p.x, y: p.y, nodeId: idOf(node), anchor }, screenOf(e), this.connectorStyle(true));
    },
    drag: (e: TPointerEvent, at: Point) => {
      if (this.press instanceof ConnectionDrag) this.press.move(at, screenOf(e), e.shiftKey);
    },
    release: () => {
      const drag = this.press;
      const port = this.portPress;
      this.press = null;
      this.portPress = null;
      if (!(drag instanceof ConnectionDrag)) return;
      if (!drag.drawing && port) {
        this.addNextFlowStep(port.anchor);
        return;
      }
      drag.release();
    },
  };

  private readonly endHandlers = {
    drag: (connector: Connector, which: 'start' | 'end', e: TPointerEvent, at: Point) => {
      const previous = connector.sketchloomConnection[which];
      const other = connector.sketchloomConnection[which === 'start' ? 'end' : 'start'];
      const nodes = this.nodesTopmostFirst().filter((n) => n.id !== other.nodeId);
      const end = snapToPort(at, this.host.canvas.getZoom(), nodes, previous);
      void e;
      reconnectEnd(connector, which, end, this.host.canvas.getObjects());
      this.adopt(connector);
      replaceLabels(this.host.canvas);
    },
    release: (connector: Connector) => {
      this.host.canvas.setActiveObject(connector);
      this.host.commit();
    },
  };

  private get connectHost() {
    return { canvas: this.host.canvas, beginEdit: () => this.host.beginEdit(), commit: () => this.host.commit(), nodes: () => this.nodesTopmostFirst() };
  }

  /** Visible nodes, topmost first. */
  nodesTopmostFirst(): NodeFrame[] {
    return this.host.canvas.getObjects().filter((o): o is NodeGroup => isNode(o) && o.visible).reverse().map(nodeFrame);
  }

  private connectorStyle(fromPort: boolean): { arrow: boolean; stroke: string; width: number; token?: string | null } {
    if (fromPort) return { arrow: true, stroke: CONNECTOR_STROKE, width: CONNECTOR_WIDTH };
    const style = this.host.style();
    return { arrow: this.host.tool() === 'arrow', stroke: this.overrides.stroke ?? style.colour, width: this.overrides.strokeWidth ?? style.width, token: this.overrides.token !== undefined ? this.overrides.token : style.token };
  }

  private down({ scenePoint, e, target }: TPointerEventInfo): void {
    if (this.host.restoring() || ('button' in e && e.button !== 0)) return;
    const tool = this.host.tool();
    this.labelPress = tool === 'select' && isConnectorLabel(target) ? target : null;
    const shape = NODE_TOOLS[tool];
    if (shape) {
      this.press = new NodePress(this.host.canvas, shape, scenePoint, screenOf(e), this.nodeStyle());
    } else if (tool === 'line' || tool === 'arrow') {
      const start = snapToPort(scenePoint, this.host.canvas.getZoom(), this.nodesTopmostFirst());
      this.press = new ConnectionDrag(this.connectHost, start, screenOf(e), this.connectorStyle(false));
    } else if (tool === 'mindmap') {
      // The topic is placed on release, and only for a click: a drag places nothing.
      this.mindPress = { scene: scenePoint, screen: screenOf(e) };
    }
  }

  private move({ scenePoint, e }: TPointerEventInfo): void {
    if (this.portPress || !this.press) return;
    this.press.move(scenePoint, screenOf(e), e.shiftKey);
  }

  private up({ scenePoint, e, target }: TPointerEventInfo): void {
    if (this.labelPress && target === this.labelPress && this.host.tool() === 'select') {
      const connector = this.connectorOfLabel(this.labelPress);
      if (connector) {
        this.host.canvas.setActiveObject(connector);
        this.host.canvas.requestRenderAll();
      }
    }
    this.labelPress = null;
    if (this.mindPress) {
      const press = this.mindPress;
      this.mindPress = null;
      const at = 'changedTouches' in e ? { x: e.changedTouches[0]?.clientX ?? 0, y: e.changedTouches[0]?.clientY ?? 0 } : screenOf(e);
      if (Math.hypot(at.x - press.screen.x, at.y - press.screen.y) < CLICK_DISTANCE) this.placeMindRoot(press.scene);
    }
    if (this.portPress || !this.press) return;
    const press = this.press;
    this.press = null;
    if (press instanceof ConnectionDrag) {
      if (press.release()) this.host.switchTool('select');
      return;
    }
    const made = press.release(scenePoint, e.shiftKey);
    if (!made) return;
    this.host.beginEdit();
    this.insert(made.node);
    this.host.switchTool('select');
    this.host.canvas.setActiveObject(made.node);
    this.host.commit();
    if (made.click) {
      this.reveal(made.node);
      if (!('pointerType' in e) || e.pointerType === 'mouse') this.titles.open(made.node);
    }
  }

  /** Drops a press or connection in progress (cancelled pointer, lost focus, tool change, gesture). */
  cancel(): void {
    this.press?.cancel();
    this.press = null;
    this.mindPress = null;
    this.portPress = null;
  }

  /** Called on every tool change. */
  toolChanged(): void {
    this.cancel();
    this.overrides = {};
    if (this.host.tool() === 'mindmap') this.host.message(this.host.t('mind.place'));
  }

  connectorOfLabel(label: FabricObject | undefined): Connector | undefined {
    if (!isConnectorLabel(label)) return undefined;
    return connectorsOf(this.host.canvas.getObjects()).find((c) => idOf(c) === label.sketchloomConnectionLabel);
  }

  // ---- creating -------------------------------------------------------------------------------

  /** The node style a node tool gives: defaults, overridden by what the inspector set meanwhile. */
  private nodeStyle(): Partial<NodeStyle> {
    return { ...this.overrides };
  }

  /** Adds a new node or topic: an id, and token colours for the current context. */
  private insert(...objects: FabricObject[]): void {
    const context = this.host.colourContext();
    for (const o of objects) {
      if (!idOf(o)) Object.assign(o, { sketchloomId: newId() });
      applyLivePalette(o, context);
      this.host.canvas.add(o);
    }
  }

  /** A node ready to add (for the automation bridge and templates): centred at (x, y). */
  createNode(shape: NodeShape, x: number, y: number, options: { title?: string; width?: number; height?: number; style?: Partial<NodeStyle> } = {}): NodeGroup {
    const node = createNode({ shape, x, y, ...options });
    Object.assign(node, { sketchloomId: newId() });
    return node;
  }

  /** A connector between two ports of two nodes, default style with an arrow unless told otherwise. */
  connectNodes(from: NodeGroup, fromAnchor: Anchor, to: NodeGroup, toAnchor: Anchor, options: PortConnection = {}): Connector {
    return connectPorts(from, fromAnchor, to, toAnchor, options, this.host.canvas.getObjects());
  }

  /** The single selected node, if any. */
  private selectedNode(): NodeGroup | null {
    const active = this.host.canvas.getActiveObject();
    return isNode(active) ? active : null;
  }

  /** "Yes" (bottom) or "No" (right) for a diamond port that no connector leaves yet; else null. */
  flowBranchLabel(node: NodeGroup, anchor: Anchor): string | null {
    return branchLabel(this.host.canvas, node, anchor, (key) => this.host.t(key));
  }

  /** Adds an untitled rectangle past the selected node at a port, connected to it, as one undo step. */
  addNextFlowStep(anchor: Anchor = 1): NodeGroup | null {
    const current = this.selectedNode();
    if (!current || isMindTopic(current) || this.host.tool() !== 'select' || this.press) return null;
    const canvas = this.host.canvas;
    const size = NODE_SHAPE_DEFAULTS.rectangle;
    const box = sceneBox(current);
    const rect = (b: { left: number; top: number; right: number; bottom: number }) => ({ left: b.left, top: b.top, width: b.right - b.left, height: b.bottom - b.top });
    const others = canvas.getObjects().filter((o) => o !== current && o.visible && !isConnector(o) && !isConnectorLabel(o)).map((o) => rect(sceneBox(o)));
    const port = portPoint(nodeFrame(current), anchor);
    const centre = nextStepCentre(rect(box), port, anchor, size, others);
    const title = this.flowBranchLabel(current, anchor) ?? undefined;
    this.host.beginEdit();
    const node = this.createNode('rectangle', centre.x, centre.y);
    this.insert(node);
    const connector = this.connectNodes(current, anchor, node, oppositeAnchor(anchor), { title });
    canvas.add(connector);
    canvas.setActiveObject(node);
    this.host.commit();
    this.reveal(node);
    return node;
  }

  /** Shifts the view so that a node shows with a margin. */
  reveal(node: FabricObject): void {
    revealNode(this.host.canvas, node, (view) => this.host.setView(view));
  }

  // ---- titles ---------------------------------------------------------------------------------

  /** Sets the title of a node or connector (the selection by default). */
  setShapeTitle(text: string, undoable = true, target: TitleTarget | null = titleTargetOf(this.host.canvas.getActiveObject())): void {
    setShapeTitle(this.host, text, undoable, target);
  }

  /** Shows a title without recording it (the editor's live preview). */
  previewShapeTitle(target: TitleTarget, text: string): void {
    previewShapeTitle(this.host.canvas, target, text);
  }

  /** Title colour of the selected nodes and connectors, else of the next node. */
  setShapeTextColor(colour: string): void {
    setShapeTextColor(this.host, this.overrides, colour);
  }

  // ---- mind maps ------------------------------------------------------------------------------

  /** Places a central topic at a scene point and opens its title. */
  placeMindRoot(at: Point, openEditor = true): NodeGroup | null {
    if (this.host.restoring()) return null;
    this.host.beginEdit();
    const root = createTopic(true, this.host.t('mind.root'), at.x, at.y, null, 0);
    this.insert(root);
    this.host.switchTool('select');
    this.host.canvas.setActiveObject(root);
    this.host.commit();
    if (openEditor) this.titles.open(root);
    return root;
  }

  /** Adds a child or sibling to the selected topic, lays out its tree and opens the new title. */
  addMindTopic(kind: 'child' | 'sibling', title = this.host.t('mind.topic'), openEditor = true): NodeGroup | null {
    const selected = this.selectedNode();
    if (!selected || !isMindTopic(selected) || this.host.tool() !== 'select') return null;
    const canvas = this.host.canvas;
    const forest = forestOf(canvas.getObjects());
    const place = insertTopic(forest, idOf(selected), kind);
    if (!place) return null;
    const parent = canvas.getObjects().find((o) => idOf(o) === place.parentId) as NodeGroup | undefined;
    if (!parent) return null;
    this.host.beginEdit();
    for (const o of canvas.getObjects()) {
      if (!isMindTopic(o)) continue;
      const order = place.orders.get(idOf(o));
      if (order !== undefined) (o.sketchloomMindTopic as { order: number }).order = order;
    }
    const c = parent.getCenterPoint();
    const topic = createTopic(false, title, c.x + 200, c.y, place.parentId, place.order);
    this.insert(topic);
    const root = forestOf(canvas.getObjects()).rootOf(idOf(topic));
    if (root) layoutTrees(canvas, [root.id]);
    const branch = createBranch(parent, topic, canvas.getObjects());
    this.insert(branch);
    canvas.moveObjectTo(branch, 0);
    canvas.setActiveObject(topic);
    this.host.commit();
    this.reveal(topic);
    if (openEditor) this.titles.open(topic);
    return topic;
  }

  /** Tab / Enter on a selected topic, F2 / Enter on a node or connector; true when used. */
  handleKey(e: KeyboardEvent): boolean {
    if (this.titles.active || e.altKey || e.ctrlKey || e.metaKey || this.host.tool() !== 'select') return false;
    const active = this.host.canvas.getActiveObject();
    if (isMindTopic(active)) {
      if (e.key === 'Tab' && !e.shiftKey) return this.addMindTopic('child'), true;
      if (e.key === 'Enter' && !e.shiftKey) return this.addMindTopic('sibling'), true;
      if (e.key === 'F2') return this.titles.open(active), true;
      return false;
    }
    const target = titleTargetOf(active);
    if (target && (e.key === 'Enter' || e.key === 'F2')) return this.titles.open(target), true;
    return false;
  }
}
