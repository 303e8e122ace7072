// Drawing a connector by dragging: from a node's port handle, or from any point with the line and
// arrow tools. Its own small state: pressed (under 6 pixels, still a click) → drawing → done.
import type { Canvas, FabricObject } from 'fabric';
import { type Anchor, type EndPoint, type NodeFrame, type Point, snapToPort } from '../diagram';
import { type Connector, type ConnectorOptions, createConnector, reconnectEnd } from './connectors';

export interface ConnectHost {
  readonly canvas: Canvas;
  beginEdit(): void;
  commit(): void;
  /** Visible nodes, topmost first. */
  nodes(): NodeFrame[];
}

const DRAG_START = 6;

export class ConnectionDrag {
  private connector: Connector | null = null;
  /** The node and port the free end would bind to now (for the target outline). */
  target: { nodeId: string; anchor: Anchor } | null = null;

  constructor(
    private readonly host: ConnectHost,
    private readonly start: EndPoint,
    private readonly pressScreen: Point,
    private readonly style: ConnectorOptions,
  ) {}

  get drawing(): boolean {
    return this.connector !== null;
  }

  /** Follows the pointer: starts the connector after 6 pixels, then snaps its free end. */
  move(scene: Point, screen: Point, shift: boolean): void {
    if (!this.connector && Math.hypot(screen.x - this.pressScreen.x, screen.y - this.pressScreen.y) < DRAG_START) return;
    const canvas = this.host.canvas;
    let p = scene;
    if (shift) {
      const dx = scene.x - this.start.x;
      const dy = scene.y - this.start.y;
      p = Math.abs(dx) >= Math.abs(dy) ? { x: scene.x, y: this.start.y } : { x: this.start.x, y: scene.y };
    }
    // Any port but the one the line starts from, another port of the same node included.
    const snapped = snapToPort(p, canvas.getZoom(), this.host.nodes(), this.target ? { x: p.x, y: p.y, ...this.target } : null);
    const samePort = snapped.nodeId !== undefined && snapped.nodeId === this.start.nodeId && snapped.anchor === this.start.anchor;
    const end: EndPoint = samePort ? { x: p.x, y: p.y } : snapped;
    this.target = end.nodeId !== undefined && end.anchor !== undefined ? { nodeId: end.nodeId, anchor: end.anchor } : null;
    const objects = canvas.getObjects() as FabricObject[];
    if (!this.connector) {
      this.host.beginEdit();
      this.connector = createConnector(this.start, end, this.style, objects);
      canvas.add(this.connector);
    } else {
      reconnectEnd(this.connector, 'end', end, objects);
    }
    canvas.requestRenderAll();
  }

  /** Ends the drag: a connector shorter than 3 is dropped; a kept one is selected and committed. Returns it. */
  release(): Connector | null {
    const connector = this.connector;
    this.target = null;
    if (!connector) return null;
    const canvas = this.host.canvas;
    const { start, end } = connector.sketchloomConnection;
    if (Math.hypot(end.x - start.x, end.y - start.y) < 3) {
      canvas.remove(connector);
      canvas.requestRenderAll();
      return null;
    }
    canvas.setActiveObject(connector);
    this.host.commit();
    return connector;
  }

  cancel(): void {
    if (this.connector) this.host.canvas.remove(this.connector);
    this.connector = null;
    this.target = null;
    this.host.canvas.requestRenderAll();
  }
}
