// Connectors on the canvas: paths that carry their connection record, routed between two end
// points that may be bound to node ports, and re-routed whenever something they depend on moves.
import { type FabricObject, Group, Path, util } from 'fabric';
import {
  type Anchor, type Box, type Direction, type EndPoint, type Matrix, type NodeFrame, type Point, Obstacles, apply, connectorPath, invert,
  isAnchor, obstaclesFor, portDirection, portPoint, route,
} from '../diagram';
import { type NodeGroup, idOf, isNode, nodeFrame } from './nodes';

export const CONNECTOR_STROKE = '#3f474d';
export const CONNECTOR_WIDTH = 1.5;

export interface ConnectionRecord {
  start: EndPoint;
  end: EndPoint;
  arrow: boolean;
  geometry?: Point[];
  route?: Point[];
  title?: string;
  titleColor?: string;
  mindBranch?: boolean;
}

export type Connector = Path & { sketchloomConnection: ConnectionRecord; sketchloomId?: string };

export const isConnector = (object: FabricObject | undefined | null): object is Connector =>
  object instanceof Path && typeof (object as { sketchloomConnection?: unknown }).sketchloomConnection === 'object' &&
  (object as { sketchloomConnection?: unknown }).sketchloomConnection !== null;

export const isBound = (end: EndPoint): boolean => typeof end.nodeId === 'string' && isAnchor(end.anchor);

export interface ConnectorOptions {
  arrow: boolean;
  stroke: string;
  width: number;
  token?: string | null;
  title?: string;
  mindBranch?: boolean;
}

/**
 * What routing needs to know about the canvas at one moment: every node, for the ends bound to it
 * (a hidden node keeps its connectors), and the boxes of the visible ones, which routes avoid.
 */
export class RoutingScene {
  readonly nodes = new Map<string, NodeFrame>();
  readonly boxes: Box[] = [];
  private readonly indexes = new Map<number, Obstacles>();

  constructor(objects: readonly FabricObject[]) {
    const visit = (object: FabricObject) => {
      if (isNode(object)) {
        const frame = nodeFrame(object);
        this.nodes.set(frame.id, frame);
        if (object.visible) this.boxes.push(sceneBox(object));
      } else if (object instanceof Group) {
        for (const child of object.getObjects()) visit(child);
      }
    };
    for (const object of objects) visit(object);
  }

  /** The grown node boxes for a stroke width, indexed once per pass. */
  obstacles(width: number): Obstacles {
    let index = this.indexes.get(width);
    if (!index) this.indexes.set(width, (index = new Obstacles(obstaclesFor(this.boxes, width))));
    return index;
  }

  /** Moves a bound end to its node's port (keeping it free when the node is gone). */
  resolve(end: EndPoint): { end: EndPoint; direction: Direction | null } {
    const node = isBound(end) ? this.nodes.get(end.nodeId as string) : undefined;
    if (!node) return { end: { x: end.x, y: end.y }, direction: null };
    const anchor = end.anchor as Anchor;
    const p = portPoint(node, anchor);
    return { end: { x: p.x, y: p.y, nodeId: node.id, anchor }, direction: portDirection(node, anchor) };
  }
}

/** The scene-space bounding box of an object, also while it moves inside a selection. */
export function sceneBox(object: FabricObject): Box {
  const corners = Object.values(object.calcACoords());
  const xs = corners.map((c) => c.x);
  const ys = corners.map((c) => c.y);
  return { left: Math.min(...xs), top: Math.min(...ys), right: Math.max(...xs), bottom: Math.max(...ys) };
}

interface CacheEntry {
  /** The ends and the width routed for. */
  key: string;
  /** The area the route looked at, and the obstacles meeting it then: nothing else can change it. */
  area: Box | null;
  obstacles: string;
  family: string | null;
}
const cache = new WeakMap<Connector, CacheEntry>();

const endKey = (e: EndPoint) => `${e.x.toFixed(3)},${e.y.toFixed(3)},${e.nodeId ?? ''},${e.anchor ?? ''}`;

/** The connector's matrix from its own path space (pathOffset removed) to the scene. */
function pathToScene(connector: Connector): Matrix {
  const m = connector.calcTransformMatrix() as unknown as Matrix;
  const o = connector.pathOffset;
  return util.multiplyTransformMatrices(m as never, [1, 0, 0, 1, -o.x, -o.y]) as unknown as Matrix;
}

/** Where the connector's ends are in the scene now: stored geometry through its current transform. */
function currentEnds(connector: Connector): [EndPoint, EndPoint] {
  const record = connector.sketchloomConnection;
  const geometry = record.geometry;
  if (!geometry || geometry.length !== 2) return [record.start, record.end];
  const m = pathToScene(connector);
  const [a, b] = geometry.map((p) => apply(m, p)) as [Point, Point];
  return [{ ...record.start, x: a.x, y: a.y }, { ...record.end, x: b.x, y: b.y }];
}

/**
 * Re-routes one connector in a scene. Returns whether it was rebuilt: only when its routing key
 * changed, an end moved by 0.01 or more, or when forced.
 */
export function rerouteConnector(connector: Connector, scene: RoutingScene, force = false): boolean {
  const record = connector.sketchloomConnection;
  const [startNow, endNow] = currentEnds(connector);
  const a = scene.resolve(startNow);
  const b = scene.resolve(endNow);
  const width = connector.strokeWidth;
  const key = `${endKey(a.end)}|${endKey(b.end)}|${width}`;
  const obstacles = scene.obstacles(width);
  const entry = cache.get(connector);
  const moved = (p: EndPoint, q: EndPoint) => Math.abs(p.x - q.x) >= 0.01 || Math.abs(p.y - q.y) >= 0.01;
  const geometryKnown = record.route && record.geometry;
  // A node moved elsewhere leaves this route as it is: only the obstacles it looked at count.
  const unchanged = entry?.key === key && obstacles.signature(entry.area) === entry.obstacles;
  if (!force && geometryKnown && unchanged && !moved(a.end, startNow) && !moved(b.end, endNow)) return false;
  const { result: routed, area } = obstacles.watch(() =>
    route({ point: a.end, direction: a.direction }, { point: b.end, direction: b.direction }, width, obstacles, entry?.family ?? null));
  cache.set(connector, { key, area, obstacles: obstacles.signature(area), family: routed.family });
  record.start = a.end;
  record.end = b.end;
  if (!force && geometryKnown && !moved(a.end, startNow) && !moved(b.end, endNow) && sameRoute(connector, routed.points)) return false;
  rebuild(connector, routed.points);
  return true;
}

/** Whether the connector already shows this route (nothing to rebuild). */
function sameRoute(connector: Connector, scenePoints: readonly Point[]): boolean {
  const shown = connector.sketchloomConnection.route;
  if (!shown || shown.length !== scenePoints.length || connector.group) return false;
  const m = pathToScene(connector);
  return shown.every((p, i) => {
    const q = apply(m, p);
    const r = scenePoints[i] as Point;
    return Math.abs(q.x - r.x) < 1e-6 && Math.abs(q.y - r.y) < 1e-6;
  });
}

/** Rebuilds the path through scene points; inside a group the points are taken into its space. */
function rebuild(connector: Connector, scenePoints: Point[]): void {
  const group = connector.group;
  const toParent = group ? invert(group.calcTransformMatrix() as unknown as Matrix) : null;
  const points = toParent ? scenePoints.map((p) => apply(toParent, p)) : scenePoints;
  const record = connector.sketchloomConnection;
  connector.set({ scaleX: 1, scaleY: 1, angle: 0, skewX: 0, skewY: 0, flipX: false, flipY: false });
  (connector as unknown as { _setPath(path: unknown, adjust: boolean): void })._setPath(connectorPath(points, record.arrow, connector.strokeWidth), true);
  const first = points[0] as Point;
  const last = points[points.length - 1] as Point;
  record.geometry = [{ x: first.x, y: first.y }, { x: last.x, y: last.y }];
  record.route = points.map((p) => ({ x: p.x, y: p.y }));
  connector.set('dirty', true);
  connector.setCoords();
}

/** Every connector among the objects (one level into plain groups). */
export function connectorsOf(objects: readonly FabricObject[]): Connector[] {
  const out: Connector[] = [];
  for (const object of objects) {
    if (isConnector(object)) out.push(object);
    else if (object instanceof Group && !isNode(object)) for (const child of object.getObjects()) if (isConnector(child)) out.push(child);
  }
  return out;
}

/** Re-routes every connector among `objects`; returns how many were rebuilt. */
export function rerouteAll(objects: readonly FabricObject[], force = false): number {
  const scene = new RoutingScene(objects);
  let rebuilt = 0;
  for (const connector of connectorsOf(objects)) if (rerouteConnector(connector, scene, force)) rebuilt++;
  return rebuilt;
}

/** A new connector from `start` to `end`, routed among `objects` (nodes there are obstacles). */
export function createConnector(start: EndPoint, end: EndPoint, options: ConnectorOptions, objects: readonly FabricObject[]): Connector {
  const connector = new Path('M 0 0', {
    fill: '',
    stroke: options.stroke,
    strokeWidth: options.width,
    strokeLineCap: 'round',
    strokeLineJoin: 'round',
    objectCaching: false,
  }) as Connector;
  const record: ConnectionRecord = { start: { ...start }, end: { ...end }, arrow: options.arrow };
  if (options.title) record.title = options.title;
  if (options.mindBranch) record.mindBranch = true;
  Object.assign(connector, { sketchloomKind: 'shape', sketchloomConnection: record });
  if (options.token !== undefined) Object.assign(connector, { sketchloomColorToken: options.token });
  rerouteConnector(connector, new RoutingScene(objects), true);
  return connector;
}

export interface PortConnection {
  arrow?: boolean;
  title?: string;
  stroke?: string;
  width?: number;
  token?: string;
}

/** A connector between two ports of two nodes, default style with an arrow unless told otherwise. */
export function connectPorts(from: NodeGroup, fromAnchor: Anchor, to: NodeGroup, toAnchor: Anchor, options: PortConnection,
  objects: readonly FabricObject[]): Connector {
  const a = portPoint(nodeFrame(from), fromAnchor);
  const b = portPoint(nodeFrame(to), toAnchor);
  return createConnector(
    { ...a, nodeId: idOf(from), anchor: fromAnchor },
    { ...b, nodeId: idOf(to), anchor: toAnchor },
    { arrow: options.arrow ?? true, stroke: options.stroke ?? CONNECTOR_STROKE, width: options.width ?? CONNECTOR_WIDTH, title: options.title, token: options.token },
    [...objects, from, to],
  );
}

/** Moves one end of a connector to a new end point and re-routes it. */
export function reconnectEnd(connector: Connector, which: 'start' | 'end', end: EndPoint, objects: readonly FabricObject[]): void {
  const record = connector.sketchloomConnection;
  const [startNow, endNow] = currentEnds(connector);
  record.start = which === 'start' ? { ...end } : startNow;
  record.end = which === 'end' ? { ...end } : endNow;
  delete record.geometry;
  rerouteConnector(connector, new RoutingScene(objects), true);
}

/** The connectors bound to a node. */
export const connectorsOfNode = (objects: readonly FabricObject[], node: NodeGroup): Connector[] => {
  const id = (node as { sketchloomId?: string }).sketchloomId;
  return connectorsOf(objects).filter((c) => c.sketchloomConnection.start.nodeId === id || c.sketchloomConnection.end.nodeId === id);
};
