// How results describe one canvas object: its id, kind, type, bounding rectangle (one decimal) and
// the few style fields an assistant needs to refer to it again.
import type { FabricObject, Group } from 'fabric';
import { round1 } from './arguments';

type Record_ = Record<string, unknown>;
const field = (object: FabricObject, key: string): unknown => (object as unknown as Record_)[key];

export const isFlowNode = (object: FabricObject): boolean => typeof field(object, 'sketchloomNode') === 'string';
export const isConnector = (object: FabricObject): boolean =>
  typeof field(object, 'sketchloomConnection') === 'object' && field(object, 'sketchloomConnection') !== null;
export const isConnectorLabel = (object: FabricObject): boolean => typeof field(object, 'sketchloomConnectionLabel') === 'string';

/** A node's body (its first child), else the object itself. */
export function bodyOf(object: FabricObject): FabricObject {
  if (!isFlowNode(object)) return object;
  return ((object as Group).getObjects?.()[0] as FabricObject | undefined) ?? object;
}

/** A node's label text box (its second child). */
export function nodeLabel(object: FabricObject): FabricObject | undefined {
  return isFlowNode(object) ? ((object as Group).getObjects?.()[1] as FabricObject | undefined) : undefined;
}

const colour = (value: unknown): unknown => (value === undefined ? null : value);

export function summarise(object: FabricObject): Record_ {
  const box = object.getBoundingRect();
  const id = field(object, 'sketchloomId');
  const summary: Record_ = {
    id: typeof id === 'string' ? id : null,
    kind: isFlowNode(object) ? 'flow-node' : isConnector(object) ? 'connection' : field(object, 'sketchloomKind') ?? null,
    type: isFlowNode(object) ? `flow-${String(field(object, 'sketchloomNode'))}` : String(object.type ?? '').toLowerCase(),
    left: round1(box.left),
    top: round1(box.top),
    width: round1(box.width),
    height: round1(box.height),
  };
  if (isFlowNode(object)) {
    const body = bodyOf(object);
    return { ...summary, title: String(field(nodeLabel(object) ?? object, 'text') ?? ''), stroke: colour(body.stroke), fill: colour(body.fill) };
  }
  if (isConnector(object)) {
    const connection = field(object, 'sketchloomConnection') as Record_;
    return { ...summary, title: typeof connection.title === 'string' ? connection.title : '', stroke: colour(object.stroke), connection };
  }
  const text = field(object, 'text');
  if (typeof text === 'string') return { ...summary, text, fill: colour(object.fill), fontSize: field(object, 'fontSize') ?? null };
  return { ...summary, stroke: colour(object.stroke), fill: colour(object.fill) };
}
