// Mind maps on the canvas: topics are token rectangle nodes that name their parent, branches are
// connectors from a parent's right port to a child's left port. Trees lay themselves out.
import type { Canvas, FabricObject } from 'fabric';
import { MindForest, type Topic } from '../diagram';
import { newId } from '../model/ids';
import { type Connector, createConnector, isConnector, sceneBox } from './connectors';
import { type NodeGroup, createNode, idOf, isMindTopic, tokenNodeStyle } from './nodes';

export const MIND_BRANCH_STROKE = '#749a89';


export function mindTopics(objects: readonly FabricObject[]): NodeGroup[] {
  return objects.filter(isMindTopic);
}

/** The forest of all topics among the objects, with their scene boxes. */
export function forestOf(objects: readonly FabricObject[]): MindForest {
  return new MindForest(mindTopics(objects).map((t): Topic => {
    const b = sceneBox(t);
    const m = t.sketchloomMindTopic as { parentId: string | null; order: number };
    return { id: idOf(t), parentId: m.parentId, order: m.order, left: b.left, top: b.top, width: b.right - b.left, height: b.bottom - b.top };
  }));
}

/** A new topic centred at (x, y): a root (168 × 58, teal 0.32) or a branch topic (146 × 48, sage 0.12). */
export function createTopic(root: boolean, title: string, x: number, y: number, parentId: string | null, order: number): NodeGroup {
  const style = root ? tokenNodeStyle('rectangle', 'teal', 0.32) : tokenNodeStyle('rectangle', 'sage', 0.12);
  const node = createNode({ shape: 'rectangle', x, y, width: root ? 168 : 146, height: root ? 58 : 48, title, style });
  Object.assign(node, { sketchloomId: newId(), sketchloomMindTopic: { parentId, order } });
  return node;
}

/** The branch from a parent's right port to a child's left port. */
export function createBranch(parent: NodeGroup, child: NodeGroup, objects: readonly FabricObject[]): Connector {
  const p = parent.getCenterPoint();
  const c = child.getCenterPoint();
  return createConnector(
    { x: p.x, y: p.y, nodeId: idOf(parent), anchor: 1 },
    { x: c.x, y: c.y, nodeId: idOf(child), anchor: 3 },
    { arrow: false, stroke: MIND_BRANCH_STROKE, width: 2, token: 'sage', mindBranch: true },
    objects,
  );
}

/** Lays out the tree of every given root (roots stay where they are). */
export function layoutTrees(canvas: Canvas, rootIds: Iterable<string>): void {
  const objects = canvas.getObjects();
  const byId = new Map(mindTopics(objects).map((t) => [idOf(t), t]));
  for (const rootId of rootIds) {
    const forest = forestOf(canvas.getObjects());
    for (const [id, to] of forest.layout(rootId)) {
      const node = byId.get(id);
      const now = forest.get(id);
      if (!node || !now) continue;
      const dx = to.left - now.left;
      const dy = to.top - now.top;
      if (Math.abs(dx) < 1e-9 && Math.abs(dy) < 1e-9) continue;
      node.set({ left: node.left + dx, top: node.top + dy });
      node.setCoords();
    }
  }
}

/**
 * The selection widened for mind maps: every selected topic brings its descendants and the
 * branches to them (the branches that lead into widened topics). Used by delete, copy and duplicate.
 */
export function widenMindSelection(objects: readonly FabricObject[], selected: readonly FabricObject[]): FabricObject[] {
  const topics = selected.filter(isMindTopic).map(idOf);
  if (!topics.length) return [...selected];
  const ids = forestOf(objects).subtree(topics);
  const out = new Set(selected);
  for (const o of objects) {
    if (isMindTopic(o) && ids.has(idOf(o))) out.add(o);
    else if (isConnector(o) && o.sketchloomConnection.mindBranch && ids.has(o.sketchloomConnection.end.nodeId ?? '')) out.add(o);
  }
  return objects.filter((o) => out.has(o));
}

/** Roots of the trees the given topics belong to (before they are removed). */
export function rootsOf(objects: readonly FabricObject[], topics: readonly FabricObject[]): Set<string> {
  const forest = forestOf(objects);
  const roots = new Set<string>();
  for (const t of topics) if (isMindTopic(t)) {
    const root = forest.rootOf(idOf(t));
    if (root) roots.add(root.id);
  }
  return roots;
}

/**
 * Deletes objects with their mind-map subtrees and re-lays out the trees that remain. The caller
 * records the undo step before and commits after.
 */
export function deleteWithSubtrees(canvas: Canvas, selected: readonly FabricObject[]): void {
  const objects = canvas.getObjects();
  const doomed = widenMindSelection(objects, selected);
  const roots = rootsOf(objects, doomed);
  canvas.discardActiveObject();
  canvas.remove(...doomed);
  const left = new Set(mindTopics(canvas.getObjects()).map(idOf));
  layoutTrees(canvas, [...roots].filter((id) => left.has(id)));
}
