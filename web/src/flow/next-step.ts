// What adding a next step needs beside the node itself: the "Yes" / "No" of a diamond's free
// port, and the shift of view that brings a new node into sight.
import type { Canvas, FabricObject } from 'fabric';
import type { Anchor } from '../diagram';
import { connectorsOf, sceneBox } from './connectors';
import { type NodeGroup, idOf } from './nodes';

type Matrix = [number, number, number, number, number, number];

/** "Yes" (bottom) or "No" (right) for a diamond port that no connector leaves yet; else null. */
export function branchLabel(canvas: Canvas, node: NodeGroup, anchor: Anchor, t: (key: string) => string): string | null {
  if (node.sketchloomNode !== 'diamond' || (anchor !== 2 && anchor !== 1)) return null;
  const id = idOf(node);
  const taken = connectorsOf(canvas.getObjects()).some(({ sketchloomConnection: { start, end } }) =>
    start.nodeId === id && start.anchor === anchor && end.nodeId !== undefined && end.nodeId !== id);
  if (taken) return null;
  return t(anchor === 2 ? 'engine.branchYes' : 'engine.branchNo');
}

/** Shifts the view so that a node shows with a margin. */
export function revealNode(canvas: Canvas, node: FabricObject, setView: (view: Matrix) => void): void {
  const vpt = [...canvas.viewportTransform] as Matrix;
  const zoom = vpt[0];
  const c = node.getCenterPoint();
  const b = sceneBox(node);
  const [W, H] = [canvas.width, canvas.height];
  const mx = Math.min(W / 2, ((b.right - b.left) * zoom) / 2 + 24);
  const my = Math.min(H / 2, ((b.bottom - b.top) * zoom) / 2 + 108);
  const sx = c.x * zoom + vpt[4];
  const sy = c.y * zoom + vpt[5];
  const dx = sx < mx ? mx - sx : sx > W - mx ? W - mx - sx : 0;
  const dy = sy < my ? my - sy : sy > H - my ? H - my - sy : 0;
  if (!dx && !dy) return;
  vpt[4] += dx;
  vpt[5] += dy;
  setView(vpt);
}
