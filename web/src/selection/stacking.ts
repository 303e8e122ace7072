// Stacking moves over an order of objects. Connector labels take no part in the move and are put
// back directly above their connectors afterwards.
export type StackMove = 'front' | 'forward' | 'backward' | 'back';

export interface StackRules<T> {
  selected(item: T): boolean;
  /** The connector a label belongs to, or undefined when the item is no label. */
  labelOf(item: T): T | undefined;
}

function move<T>(order: T[], selected: (item: T) => boolean, how: StackMove): T[] {
  const result = [...order];
  if (how === 'front') return [...result.filter((i) => !selected(i)), ...result.filter(selected)];
  if (how === 'back') return [...result.filter(selected), ...result.filter((i) => !selected(i))];
  const swap = (a: number, b: number) => ([result[a], result[b]] = [result[b] as T, result[a] as T]);
  if (how === 'forward') {
    for (let i = result.length - 2; i >= 0; i--) if (selected(result[i] as T) && !selected(result[i + 1] as T)) swap(i, i + 1);
  } else {
    for (let i = 1; i < result.length; i++) if (selected(result[i] as T) && !selected(result[i - 1] as T)) swap(i, i - 1);
  }
  return result;
}

/** The new order after a stacking move; labels sit right above their connectors. */
export function restack<T>(order: readonly T[], how: StackMove, rules: StackRules<T>): T[] {
  const labels = order.filter((item) => rules.labelOf(item) !== undefined);
  const moved = move(order.filter((item) => rules.labelOf(item) === undefined), rules.selected, how);
  const result: T[] = [];
  for (const item of moved) {
    result.push(item);
    result.push(...labels.filter((label) => rules.labelOf(label) === item));
  }
  // A label whose connector is gone stays on top until the commit removes it.
  result.push(...labels.filter((label) => !moved.includes(rules.labelOf(label) as T)));
  return result;
}

export const sameOrder = <T>(a: readonly T[], b: readonly T[]): boolean => a.length === b.length && a.every((item, i) => item === b[i]);
