// Mind-map trees: roots, ordered children, subtrees and the layout that hangs each topic's
// children to its right, centred on it.
export interface Topic {
  id: string;
  parentId: string | null;
  order: number;
  left: number;
  top: number;
  width: number;
  height: number;
}

export const MIND_GAP_X = 72;
export const MIND_GAP_Y = 22;

export class MindForest {
  private readonly byId = new Map<string, Topic>();
  private readonly children = new Map<string, Topic[]>();

  constructor(topics: readonly Topic[]) {
    for (const t of topics) this.byId.set(t.id, t);
    for (const t of topics) {
      const parent = this.parentOf(t);
      if (!parent) continue;
      const list = this.children.get(parent.id) ?? [];
      list.push(t);
      this.children.set(parent.id, list);
    }
    for (const list of this.children.values()) list.sort((a, b) => a.order - b.order);
  }

  get(id: string): Topic | undefined {
    return this.byId.get(id);
  }

  /** A topic's parent, if it exists and is not part of a cycle through this topic. */
  parentOf(topic: Topic): Topic | undefined {
    const parent = topic.parentId === null ? undefined : this.byId.get(topic.parentId);
    if (!parent) return undefined;
    // A cycle of parent references is cut: a topic whose ancestors come back to it is a root.
    const seen = new Set([topic.id]);
    for (let t: Topic | undefined = parent; t; t = t.parentId === null ? undefined : this.byId.get(t.parentId)) {
      if (seen.has(t.id)) return undefined;
      seen.add(t.id);
    }
    return parent;
  }

  rootOf(id: string): Topic | undefined {
    let topic = this.byId.get(id);
    for (let parent = topic && this.parentOf(topic); parent; parent = this.parentOf(parent)) topic = parent;
    return topic;
  }

  childrenOf(id: string): Topic[] {
    return this.children.get(id) ?? [];
  }

  /** The given topics with all their descendants. */
  subtree(ids: Iterable<string>): Set<string> {
    const out = new Set<string>();
    const visit = (id: string) => {
      if (out.has(id) || !this.byId.has(id)) return;
      out.add(id);
      for (const child of this.childrenOf(id)) visit(child.id);
    };
    for (const id of ids) visit(id);
    return out;
  }

  /**
   * New top-left corners for the tree under `rootId` (the root stays): each topic's children are
   * stacked 22 apart in order, 72 to its right, the stack centred on the topic.
   */
  layout(rootId: string): Map<string, { left: number; top: number }> {
    const placed = new Map<string, { left: number; top: number }>();
    const root = this.byId.get(rootId);
    if (!root) return placed;
    const block = new Map<string, number>();
    const measure = (t: Topic): number => {
      const kids = this.childrenOf(t.id);
      const stacked = kids.reduce((sum, k) => sum + measure(k), 0) + MIND_GAP_Y * Math.max(0, kids.length - 1);
      const height = Math.max(t.height, stacked);
      block.set(t.id, height);
      return height;
    };
    measure(root);
    const place = (t: Topic, left: number, top: number) => {
      placed.set(t.id, { left, top });
      const kids = this.childrenOf(t.id);
      const total = kids.reduce((sum, k) => sum + (block.get(k.id) ?? 0), 0) + MIND_GAP_Y * Math.max(0, kids.length - 1);
      let y = top + (t.height - total) / 2;
      for (const k of kids) {
        const h = block.get(k.id) ?? k.height;
        place(k, left + t.width + MIND_GAP_X, y + h / 2 - k.height / 2);
        y += h + MIND_GAP_Y;
      }
    };
    place(root, root.left, root.top);
    return placed;
  }
}

/**
 * Where a new topic goes among its parent's children and the orders that follow: a child at the
 * end of the selected topic's children; a sibling right after the selected topic (null for a root).
 */
export function insertTopic(forest: MindForest, selectedId: string, kind: 'child' | 'sibling'): { parentId: string; orders: Map<string, number>; order: number } | null {
  const selected = forest.get(selectedId);
  if (!selected) return null;
  const parent = kind === 'child' ? selected : forest.parentOf(selected);
  if (!parent) return null;
  const siblings = forest.childrenOf(parent.id);
  const at = kind === 'child' ? siblings.length : siblings.findIndex((s) => s.id === selectedId) + 1;
  const orders = new Map<string, number>();
  siblings.forEach((s, i) => orders.set(s.id, i < at ? i : i + 1));
  return { parentId: parent.id, orders, order: at };
}
