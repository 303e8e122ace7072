// Selections that hold mind-map topics take their whole subtrees along: copying takes the
// descendants and the branches between the topics taken; deleting also takes every branch that
// leads to a deleted topic.
import { isMindTopic } from './kinds';

interface Linked {
  sketchloomId?: unknown;
  sketchloomMindTopic?: { parentId?: unknown } | null;
  sketchloomConnection?: { mindBranch?: unknown; start?: { nodeId?: unknown }; end?: { nodeId?: unknown } } | null;
}

export function widenForMind<T extends object>(selected: readonly T[], all: readonly T[], mode: 'copy' | 'delete'): T[] {
  const idOf = (o: T) => (o as Linked).sketchloomId;
  const taken = new Set<unknown>(selected.filter(isMindTopic).map(idOf));
  if (!taken.size) return [...selected];
  const topics = all.filter(isMindTopic);
  for (let grew = true; grew; ) {
    grew = false;
    for (const topic of topics) {
      const parent = (topic as Linked).sketchloomMindTopic?.parentId;
      if (!taken.has(idOf(topic)) && taken.has(parent)) [grew] = [true, taken.add(idOf(topic))];
    }
  }
  const chosen = new Set<T>(selected);
  for (const object of all) {
    if (isMindTopic(object) && taken.has(idOf(object))) chosen.add(object);
    const branch = (object as Linked).sketchloomConnection;
    if (!branch?.mindBranch) continue;
    const [from, to] = [taken.has(branch.start?.nodeId), taken.has(branch.end?.nodeId)];
    if (mode === 'copy' ? from && to : to || from) chosen.add(object);
  }
  return all.filter((object) => chosen.has(object));
}
