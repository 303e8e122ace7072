// The export region: which objects an export takes, the area around them, and the canvas state
// it is rendered in (every other object hidden and left out, no selection, identity view).
import { ActiveSelection, type Canvas, type FabricObject, type TMat2D } from 'fabric';
import { MindForest } from '../diagram/mind-tree';
import { whileCapturing } from './capture';

export type ExportScope = 'all' | 'selection';

/** Scene units around the objects. */
export const EXPORT_MARGIN: Readonly<Record<ExportScope, number>> = { all: 32, selection: 12 };

export interface Region {
  left: number;
  top: number;
  width: number;
  height: number;
}

type Tagged = FabricObject & {
  sketchloomId?: string;
  sketchloomConnection?: { mindBranch?: boolean; start?: { nodeId?: string }; end?: { nodeId?: string } };
  sketchloomConnectionLabel?: string;
  sketchloomMindTopic?: { parentId: string | null; order: number };
};

/** Mind topics among the selected bring their descendants and the branches between included topics. */
function mindWidening(selected: readonly FabricObject[], all: readonly FabricObject[]): FabricObject[] {
  const topics = (all as Tagged[]).filter((o) => o.sketchloomMindTopic && o.sketchloomId);
  const chosen = (selected as Tagged[]).filter((o) => o.sketchloomMindTopic && o.sketchloomId).map((o) => o.sketchloomId!);
  if (!chosen.length) return [];
  const forest = new MindForest(topics.map((o) => ({
    id: o.sketchloomId!, parentId: o.sketchloomMindTopic!.parentId, order: o.sketchloomMindTopic!.order, left: 0, top: 0, width: 0, height: 0,
  })));
  const ids = forest.subtree(chosen);
  const between = (o: Tagged) => {
    const c = o.sketchloomConnection;
    return !!c?.mindBranch && ids.has(c.start?.nodeId ?? '') && ids.has(c.end?.nodeId ?? '');
  };
  return (all as Tagged[]).filter((o) => ids.has(o.sketchloomId ?? '') || between(o));
}

/** Objects that are part of the drawing: overlays and guides are left out of exports. */
const exportable = (object: FabricObject): boolean => object.visible !== false && !object.excludeFromExport;

/** The scope's objects in stacking order; empty when there is nothing to export. */
export function scopeObjects(canvas: Canvas, scope: ExportScope): FabricObject[] {
  const all = canvas.getObjects();
  if (scope === 'all') return all.filter(exportable);
  const selected = canvas.getActiveObjects();
  if (!selected.length) return [];
  const included = new Set<FabricObject>([...selected, ...mindWidening(selected, all)]);
  const connectors = new Set(
    [...included].filter((o) => (o as Tagged).sketchloomConnection).map((o) => (o as Tagged).sketchloomId),
  );
  for (const object of all) {
    const label = (object as Tagged).sketchloomConnectionLabel;
    if (label && connectors.has(label)) included.add(object);
  }
  return all.filter((object) => included.has(object) && exportable(object));
}

/** The union of the objects' bounding boxes (scene units) grown by the margin. */
export function regionOf(objects: readonly FabricObject[], margin: number): Region {
  let [minX, minY, maxX, maxY] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const object of objects) {
    const box = object.getBoundingRect();
    minX = Math.min(minX, box.left);
    minY = Math.min(minY, box.top);
    maxX = Math.max(maxX, box.left + box.width);
    maxY = Math.max(maxY, box.top + box.height);
  }
  return { left: minX - margin, top: minY - margin, width: maxX - minX + 2 * margin, height: maxY - minY + 2 * margin };
}

/**
 * Runs `render` with only the scope's objects shown and exported, no selection and the identity
 * view, then puts back visibility, export flags, the view and the selection, and redraws.
 * Gives nothing when the scope is empty.
 */
export function withExportRegion<T>(canvas: Canvas, scope: ExportScope, render: (region: Region, objects: FabricObject[]) => T): T | null {
  const objects = scopeObjects(canvas, scope);
  if (!objects.length) return null;
  const previous = canvas.getActiveObjects();
  canvas.discardActiveObject();
  const kept = new Set(objects);
  const others = canvas.getObjects().filter((object) => !kept.has(object));
  const saved = others.map((object) => [object.visible, object.excludeFromExport] as const);
  const view = [...canvas.viewportTransform] as TMat2D;
  try {
    for (const object of others) Object.assign(object, { visible: false, excludeFromExport: true });
    canvas.viewportTransform = [1, 0, 0, 1, 0, 0];
    canvas.calcViewportBoundaries();
    // The region is measured with the selection dropped: objects inside one are group-relative.
    return whileCapturing(() => render(regionOf(objects, EXPORT_MARGIN[scope]), objects));
  } finally {
    others.forEach((object, i) => Object.assign(object, { visible: saved[i]![0], excludeFromExport: saved[i]![1] }));
    canvas.viewportTransform = view;
    canvas.calcViewportBoundaries();
    restoreSelection(canvas, previous);
    canvas.requestRenderAll();
  }
}

function restoreSelection(canvas: Canvas, objects: FabricObject[]): void {
  const present = objects.filter((object) => canvas.getObjects().includes(object));
  if (present.length === 1) canvas.setActiveObject(present[0]!);
  else if (present.length > 1) canvas.setActiveObject(new ActiveSelection(present, { canvas }));
}
