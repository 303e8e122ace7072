// What the minutes summarise of the canvas: its texts, the flowchart nodes with a title, and the
// connections with their end nodes. Read from the canvas record, so it needs no display.
import { type ObjectRecord, isObject } from '../model/types';

export interface OutlineNode {
  id: string;
  title: string;
}

export interface OutlineConnection {
  title: string;
  from: string;
  to: string;
}

export interface CanvasOutline {
  texts: string[];
  nodes: OutlineNode[];
  connections: OutlineConnection[];
}

const text = (value: unknown): string => (typeof value === 'string' ? value.trim() : '');

/** A node's title is the text of its label, the group's second child. */
function nodeTitle(record: ObjectRecord): string | null {
  if (typeof record.sketchloomNode !== 'string' || !Array.isArray(record.objects)) return null;
  const label: unknown = record.objects[1];
  return isObject(label) ? text(label.text) : '';
}

export function canvasOutline(objects: readonly ObjectRecord[]): CanvasOutline {
  const outline: CanvasOutline = { texts: [], nodes: [], connections: [] };
  for (const record of objects) {
    if (!isObject(record)) continue;
    const title = nodeTitle(record);
    const connection = record.sketchloomConnection;
    if (title !== null) {
      if (title && typeof record.sketchloomId === 'string') outline.nodes.push({ id: record.sketchloomId, title });
    } else if (isObject(connection)) {
      const end = (point: unknown) => (isObject(point) && typeof point.nodeId === 'string' ? point.nodeId : '');
      const [from, to] = [end(connection.start), end(connection.end)];
      if (from && to) outline.connections.push({ title: text(connection.title), from, to });
    } else if (typeof record.sketchloomConnectionLabel === 'string') {
      // A connector's title label: its text is the connection's title, listed with the structure.
    } else if (text(record.text)) {
      outline.texts.push(text(record.text));
    }
  }
  return outline;
}
