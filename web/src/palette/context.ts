// The colour context (appearance and paper) and the palette it selects.
import type { Appearance } from './papers';
import type { PaletteName } from './tokens';

export interface ColourContext {
  appearance: Appearance;
  /** The document's `background`; any string, unknown papers select the default palettes. */
  paper: string;
}

export function paletteOf(context: ColourContext): PaletteName {
  if (context.paper === 'blueprint') return 'blueprint';
  if (context.appearance === 'dark' || context.paper === 'slate') return 'dark';
  if (context.paper === 'kraft') return 'kraft';
  return 'light';
}
