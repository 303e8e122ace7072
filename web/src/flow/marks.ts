// The flowchart's marks on the canvas, drawn after every render: "Yes"/"No" badges on a diamond's
// free branch ports, and the node and port a connection being drawn would land on.
import type { Canvas } from 'fabric';
import { type Anchor, type Point, portPoint } from '../diagram';
import type { ConnectionDrag } from './connect-drag';
import { sceneBox } from './connectors';
import { type NodeGroup, idOf, isNode, nodeFrame } from './nodes';

export function drawFlowMarks(
  ctx: CanvasRenderingContext2D,
  canvas: Canvas,
  branchLabel: (node: NodeGroup, anchor: Anchor) => string | null,
  drag: ConnectionDrag | null,
): void {
  if (ctx !== canvas.getContext()) return;
  const vpt = canvas.viewportTransform;
  ctx.save();
  ctx.setTransform(vpt[0] * canvas.getRetinaScaling(), 0, 0, vpt[3] * canvas.getRetinaScaling(), vpt[4] * canvas.getRetinaScaling(), vpt[5] * canvas.getRetinaScaling());
  const zoom = vpt[0];
  for (const o of canvas.getObjects()) {
    if (!isNode(o) || o.sketchloomNode !== 'diamond' || !o.visible) continue;
    for (const anchor of [2, 1] as const) {
      const text = branchLabel(o, anchor);
      if (text) drawBadge(ctx, portPoint(nodeFrame(o), anchor), anchor, text, zoom);
    }
  }
  const target = drag?.target ? canvas.getObjects().find((o) => isNode(o) && idOf(o) === drag.target?.nodeId) : undefined;
  if (drag?.target && target && isNode(target)) {
    const b = sceneBox(target);
    const pad = 3 / zoom;
    ctx.beginPath();
    ctx.roundRect(b.left - pad, b.top - pad, b.right - b.left + 2 * pad, b.bottom - b.top + 2 * pad, 6 / zoom);
    ctx.strokeStyle = '#6366f1';
    ctx.lineWidth = 2 / zoom;
    ctx.stroke();
    const p = portPoint(nodeFrame(target), drag.target.anchor);
    ctx.beginPath();
    ctx.arc(p.x, p.y, 5 / zoom, 0, Math.PI * 2);
    ctx.fillStyle = '#6366f1';
    ctx.fill();
  }
  ctx.restore();
}

/** A branch badge ("Yes" below the bottom port, "No" right of the right port), drawn in screen pixels. */
function drawBadge(ctx: CanvasRenderingContext2D, port: Point, anchor: Anchor, text: string, zoom: number): void {
  ctx.save();
  ctx.translate(port.x, port.y);
  ctx.scale(1 / zoom, 1 / zoom);
  ctx.font = '600 12px system-ui';
  const width = ctx.measureText(text).width + 12;
  const [x, y] = anchor === 2 ? [-width / 2, 10] : [11, -10];
  ctx.beginPath();
  ctx.roundRect(x, y, width, 20, 6);
  ctx.fillStyle = '#fff8e6';
  ctx.fill();
  ctx.fillStyle = '#694d1d';
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(text, x + width / 2, y + 10);
  ctx.restore();
}
