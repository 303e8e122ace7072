// The page's one action dispatcher as the parts that call it see it; the studio builds it.
export type Dispatch = ((action: string) => void) & {
  /** Whether an action is available on this page (menus leave out the others). */
  has(action: string): boolean;
};
