// The objects of the current selection, and making a selection from a list.
import { ActiveSelection, type Canvas, type FabricObject } from 'fabric';

export function selectedObjects(canvas: Canvas): FabricObject[] {
  const active = canvas.getActiveObject();
  if (!active) return [];
  return active instanceof ActiveSelection ? active.getObjects() : [active];
}

/** Selects the objects: one alone, several as a multi-selection, none clears the selection. */
export function selectObjects(canvas: Canvas, objects: readonly FabricObject[]): void {
  canvas.discardActiveObject();
  const [first] = objects;
  if (objects.length === 1 && first) canvas.setActiveObject(first);
  else if (objects.length > 1) canvas.setActiveObject(new ActiveSelection([...objects], { canvas }));
  canvas.requestRenderAll();
}
