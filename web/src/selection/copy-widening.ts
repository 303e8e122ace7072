// What a copy takes of mind maps: every selected topic's subtree and the branches between the
// topics taken — not the branch that leads into the copy from a parent left behind.
import type { FabricObject } from 'fabric';
import { isConnector } from '../flow/connectors';
import { widenMindSelection } from '../flow/mind-map';

const idOf = (object: FabricObject) => (object as { sketchloomId?: string }).sketchloomId;

export function copyWidening(objects: readonly FabricObject[], selected: readonly FabricObject[]): FabricObject[] {
  const widened = widenMindSelection(objects, selected);
  const taken = new Set(widened.map(idOf));
  return widened.filter((o) => selected.includes(o) || !isConnector(o) || !o.sketchloomConnection.mindBranch || taken.has(o.sketchloomConnection.start.nodeId));
}
