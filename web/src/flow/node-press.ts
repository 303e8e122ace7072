// Creating a node with a node tool: a click makes one of default size, a drag sizes it like a free
// shape. Its own small state from press to release.
import type { Canvas } from 'fabric';
import type { NodeShape, Point } from '../diagram';
import { dragBox } from '../tools/shape-box';
import { type NodeGroup, type NodeStyle, NODE_SHAPE_DEFAULTS, createNode } from './nodes';

const DRAG_START = 6;

export type NodePressResult = { node: NodeGroup; click: boolean } | null;

export class NodePress {
  private preview: NodeGroup | null = null;
  private moved = false;

  constructor(
    private readonly canvas: Canvas,
    private readonly shape: NodeShape,
    private readonly start: Point,
    private readonly pressScreen: Point,
    private readonly style: Partial<NodeStyle>,
  ) {}

  private box(p: Point, shift: boolean) {
    return dragBox(this.start, p, shift || this.shape === 'circle');
  }

  move(scene: Point, screen: Point, shift: boolean): void {
    if (!this.moved && Math.hypot(screen.x - this.pressScreen.x, screen.y - this.pressScreen.y) < DRAG_START) return;
    this.moved = true;
    const b = this.box(scene, shift);
    if (this.preview) this.canvas.remove(this.preview);
    this.preview = createNode({ shape: this.shape, x: b.left + b.width / 2, y: b.top + b.height / 2, width: Math.max(1, b.width), height: Math.max(1, b.height), style: this.style });
    this.preview.set({ selectable: false, evented: false, opacity: 0.7 });
    this.canvas.add(this.preview);
    this.canvas.requestRenderAll();
  }

  /** The node to add (not yet on the canvas), or null when a drag was too small. */
  release(scene: Point, shift: boolean): NodePressResult {
    this.cancel();
    if (!this.moved) {
      const d = NODE_SHAPE_DEFAULTS[this.shape];
      return { node: createNode({ shape: this.shape, x: this.start.x, y: this.start.y, width: d.width, height: d.height, style: this.style }), click: true };
    }
    const b = this.box(scene, shift);
    if (b.width < 32 || b.height < 32 || Math.max(b.width, b.height) < 3) return null;
    return { node: createNode({ shape: this.shape, x: b.left + b.width / 2, y: b.top + b.height / 2, width: b.width, height: b.height, style: this.style }), click: false };
  }

  cancel(): void {
    if (this.preview) this.canvas.remove(this.preview);
    this.preview = null;
    this.canvas.requestRenderAll();
  }
}
