// A uniform grid over the scene that answers "what lies in this box" without looking at every item.
// Items that span very many cells are kept aside and always returned, so a huge object costs one
// entry instead of thousands.

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** A box grown by `by` on every side. */
export const grow = (box: Box, by: number): Box => ({ left: box.left - by, top: box.top - by, right: box.right + by, bottom: box.bottom + by });

const CELL = 512;
const MAX_CELLS = 64;

interface Entry {
  box: Box;
  /** Cell keys the item is filed under; null for items kept aside. */
  cells: number[] | null;
}

// Cells are keyed by one number; 2^20 cells per axis reach half a billion scene units.
const key = (cx: number, cy: number): number => (cx + 0x80000) * 0x100000 + (cy + 0x80000);
const cellOf = (v: number): number => Math.max(-0x80000, Math.min(0x7ffff, Math.floor(v / CELL)));

export class SceneIndex<T> {
  private readonly cells = new Map<number, Set<T>>();
  private readonly entries = new Map<T, Entry>();
  private readonly large = new Set<T>();
  private union: Box | null | undefined;

  get size(): number {
    return this.entries.size;
  }

  /** Files an item under its box (replacing where it was). A box that is not finite is kept aside. */
  set(item: T, box: Box): void {
    this.delete(item);
    this.union = undefined;
    const [x0, y0, x1, y1] = [cellOf(box.left), cellOf(box.top), cellOf(box.right), cellOf(box.bottom)];
    const finite = [box.left, box.top, box.right, box.bottom].every(Number.isFinite);
    if (!finite || (x1 - x0 + 1) * (y1 - y0 + 1) > MAX_CELLS) {
      this.large.add(item);
      this.entries.set(item, { box, cells: null });
      return;
    }
    const cells: number[] = [];
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        const k = key(cx, cy);
        let cell = this.cells.get(k);
        if (!cell) this.cells.set(k, (cell = new Set()));
        cell.add(item);
        cells.push(k);
      }
    }
    this.entries.set(item, { box, cells });
  }

  delete(item: T): void {
    const entry = this.entries.get(item);
    if (!entry) return;
    this.entries.delete(item);
    this.union = undefined;
    if (!entry.cells) {
      this.large.delete(item);
      return;
    }
    for (const k of entry.cells) {
      const cell = this.cells.get(k);
      cell?.delete(item);
      if (cell?.size === 0) this.cells.delete(k);
    }
  }

  clear(): void {
    this.cells.clear();
    this.entries.clear();
    this.large.clear();
    this.union = undefined;
  }

  has(item: T): boolean {
    return this.entries.has(item);
  }

  /** Where an item is filed, or undefined. */
  boxOf(item: T): Box | undefined {
    return this.entries.get(item)?.box;
  }

  /** The items whose boxes meet the query box (edges touching count). */
  query(box: Box): Set<T> {
    const found = new Set<T>();
    const meets = (b: Box) => b.left <= box.right && b.right >= box.left && b.top <= box.bottom && b.bottom >= box.top;
    for (const item of this.large) found.add(item);
    const [x0, y0, x1, y1] = [cellOf(box.left), cellOf(box.top), cellOf(box.right), cellOf(box.bottom)];
    // A query larger than the grid holds walks the items instead of empty cells.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > this.cells.size) {
      for (const [item, entry] of this.entries) if (meets(entry.box)) found.add(item);
      return found;
    }
    for (let cx = x0; cx <= x1; cx++) {
      for (let cy = y0; cy <= y1; cy++) {
        const cell = this.cells.get(key(cx, cy));
        if (!cell) continue;
        for (const item of cell) if (!found.has(item) && meets(this.entries.get(item)!.box)) found.add(item);
      }
    }
    return found;
  }

  /** The union of every finite box, or null when there is none; kept until the index changes. */
  bounds(): Box | null {
    if (this.union === undefined) this.union = this.unionOfBoxes();
    return this.union;
  }

  private unionOfBoxes(): Box | null {
    let out: Box | null = null;
    for (const { box } of this.entries.values()) {
      if (![box.left, box.top, box.right, box.bottom].every(Number.isFinite)) continue;
      out = out
        ? { left: Math.min(out.left, box.left), top: Math.min(out.top, box.top), right: Math.max(out.right, box.right), bottom: Math.max(out.bottom, box.bottom) }
        : { ...box };
    }
    return out;
  }
}
