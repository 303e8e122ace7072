// On-canvas handles of diagram objects: a node's four corner handles and four port handles, and
// a connector's two end handles. What a handle does is given by the caller.
import { Control, type FabricObject, Point, type TPointerEvent, type Transform, controlsUtils, util } from 'fabric';
import { type Anchor, type Matrix, type Point as XY, apply } from '../diagram';
import type { Connector } from './connectors';
import type { NodeGroup } from './nodes';

export interface PortHandlers {
  press(node: NodeGroup, anchor: Anchor, e: TPointerEvent, at: XY): void;
  drag(e: TPointerEvent, at: XY): void;
  release(e: TPointerEvent, at: XY): void;
}

export interface EndHandlers {
  drag(connector: Connector, which: 'start' | 'end', e: TPointerEvent, at: XY): void;
  release(connector: Connector, which: 'start' | 'end'): void;
}

const PORT_POSITIONS: ReadonlyArray<[number, number]> = [[0, -0.5], [0.5, 0], [0, 0.5], [-0.5, 0]];

/** A white dot with a coloured ring, the look shared by port and end handles. */
function ring(ctx: CanvasRenderingContext2D, left: number, top: number, radius: number, width: number, colour: string): void {
  ctx.beginPath();
  ctx.arc(left, top, radius, 0, Math.PI * 2);
  ctx.fillStyle = '#ffffff';
  ctx.fill();
  ctx.lineWidth = width;
  ctx.strokeStyle = colour;
  ctx.stroke();
}

function renderPort(ctx: CanvasRenderingContext2D, left: number, top: number): void {
  ctx.save();
  ring(ctx, left, top, 5, 1.75, '#6296AE');
  ctx.beginPath();
  ctx.moveTo(left - 2, top);
  ctx.lineTo(left + 2, top);
  ctx.moveTo(left, top - 2);
  ctx.lineTo(left, top + 2);
  ctx.lineWidth = 1.25;
  ctx.stroke();
  ctx.restore();
}

function renderEnd(ctx: CanvasRenderingContext2D, left: number, top: number): void {
  ctx.save();
  ring(ctx, left, top, 6, 2, '#6366f1');
  ctx.restore();
}

/** Corner handles, plus port handles unless the node is a mind topic. */
export function nodeControls(handlers: PortHandlers, ports: boolean): Record<string, Control> {
  const defaults = controlsUtils.createObjectDefaultControls();
  const controls: Record<string, Control> = { tl: defaults.tl, tr: defaults.tr, bl: defaults.bl, br: defaults.br };
  if (!ports) return controls;
  PORT_POSITIONS.forEach(([x, y], anchor) => {
    controls[`port${anchor}`] = new Control({
      x, y, sizeX: 12, sizeY: 12, touchSizeX: 28, touchSizeY: 28, cursorStyle: 'crosshair', actionName: 'connect',
      render: renderPort,
      mouseDownHandler: (e: TPointerEvent, t: Transform, px: number, py: number) => {
        handlers.press(t.target as NodeGroup, anchor as Anchor, e, { x: px, y: py });
        return false;
      },
      actionHandler: (e: TPointerEvent, _t: Transform, px: number, py: number) => {
        handlers.drag(e, { x: px, y: py });
        return false;
      },
      mouseUpHandler: (e: TPointerEvent, _t: Transform, px: number, py: number) => {
        handlers.release(e, { x: px, y: py });
        return false;
      },
    });
  });
  return controls;
}

/** The connector's end point in the viewport, from its stored geometry. */
function endInViewport(connector: Connector, which: 'start' | 'end'): Point {
  const g = connector.sketchloomConnection.geometry?.[which === 'start' ? 0 : 1];
  const o = connector.pathOffset;
  const local = g ? { x: g.x - o.x, y: g.y - o.y } : { x: 0, y: 0 };
  const vpt = connector.canvas?.viewportTransform ?? [1, 0, 0, 1, 0, 0];
  const m = util.multiplyTransformMatrices(vpt, connector.calcTransformMatrix()) as unknown as Matrix;
  const p = apply(m, local);
  return new Point(p.x, p.y);
}

export function connectorControls(handlers: EndHandlers): Record<string, Control> {
  const end = (which: 'start' | 'end') =>
    new Control({
      sizeX: 14, sizeY: 14, touchSizeX: 28, touchSizeY: 28, cursorStyle: 'move', actionName: 'reconnect',
      positionHandler: (_dim, _matrix, object: FabricObject) => endInViewport(object as Connector, which),
      render: renderEnd,
      actionHandler: (e: TPointerEvent, t: Transform, px: number, py: number) => {
        handlers.drag(t.target as Connector, which, e, { x: px, y: py });
        return true;
      },
      mouseUpHandler: (_e: TPointerEvent, t: Transform) => {
        handlers.release(t.target as Connector, which);
        return false;
      },
    });
  return { start: end('start'), end: end('end') };
}
