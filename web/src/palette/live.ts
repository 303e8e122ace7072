// Re-colouring of live Fabric objects: image strokes get a real Fabric tint filter.
import { filters, type FabricObject } from 'fabric';
import type { ColourContext } from './context';
import { applyObjectPalette, type TintFactory } from './recolour';

export const liveTint: TintFactory = (colour) => new filters.BlendColor({ color: colour, mode: 'tint', alpha: 1 });

export const applyLivePalette = (object: FabricObject, context: ColourContext): boolean =>
  applyObjectPalette(object, context, liveTint);
