// The keyboard highlight over the launcher's items: moved by the arrow keys with wrapping, cleared
// when the list changes under it.
export class KeyboardHighlight {
  private index = -1;

  clear(): void {
    this.index = -1;
  }

  /** One step down (1) or up (−1) through `count` items; from nothing, down starts at the first, up at the last. */
  move(step: 1 | -1, count: number): void {
    if (!count) return;
    this.index = this.index < 0 ? (step > 0 ? 0 : count - 1) : (this.index + step + count) % count;
  }

  /** Marks the highlighted element (dropping a highlight past the end) and brings it into view. */
  show(items: readonly HTMLElement[]): void {
    if (this.index >= items.length) this.index = -1;
    items.forEach((item, i) => item.classList.toggle('highlighted', i === this.index));
    items[this.index]?.scrollIntoView({ block: 'nearest' });
  }

  current<T>(items: readonly T[]): T | undefined {
    return items[this.index];
  }
}
