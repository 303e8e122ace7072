// Copies of object records for pasting: every copy gets a new id, and references between the
// copies (mind-map parents, connector ends, connector labels) follow the new ids. References to
// objects outside the copy are dropped: such ends become free, such topics become roots, such
// labels are left out. Every copy is shifted by the paste offset.
import { stripIdentities } from '../model/ids';
import type { ObjectRecord } from '../model/types';

export type { ObjectRecord };

interface Endpoint {
  x?: number;
  y?: number;
  nodeId?: string;
  anchor?: number;
}

export function pasteRecords(records: readonly ObjectRecord[], offset: number, newId: () => string): ObjectRecord[] {
  const copies = records.map((record) => structuredClone(record));
  const ids = new Map<string, string>();
  for (const copy of copies) {
    const old = copy.sketchloomId;
    stripIdentities(copy);
    const id = newId();
    if (typeof old === 'string') ids.set(old, id);
    copy.sketchloomId = id;
  }
  const result: ObjectRecord[] = [];
  for (const copy of copies) {
    const label = copy.sketchloomConnectionLabel;
    if (typeof label === 'string') {
      const connector = ids.get(label);
      if (!connector) continue;
      copy.sketchloomConnectionLabel = connector;
    }
    const topic = copy.sketchloomMindTopic as { parentId?: unknown } | undefined;
    if (topic && typeof topic === 'object') {
      const parent = typeof topic.parentId === 'string' ? ids.get(topic.parentId) : undefined;
      topic.parentId = parent ?? null;
    }
    const connection = copy.sketchloomConnection as { start?: Endpoint; end?: Endpoint } | undefined;
    if (connection && typeof connection === 'object') {
      for (const end of [connection.start, connection.end]) {
        if (!end) continue;
        const node = end.nodeId ? ids.get(end.nodeId) : undefined;
        if (node) end.nodeId = node;
        else {
          delete end.nodeId;
          delete end.anchor;
        }
        if (typeof end.x === 'number') end.x += offset;
        if (typeof end.y === 'number') end.y += offset;
      }
    }
    if (typeof copy.left === 'number') copy.left += offset;
    if (typeof copy.top === 'number') copy.top += offset;
    result.push(copy);
  }
  return result;
}
