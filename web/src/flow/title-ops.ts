// Titles of nodes and connectors: setting one as an edit, showing one live while it is typed, and
// the title colour of the selected nodes and connectors.
import type { Canvas, FabricObject } from 'fabric';
import { isConnector } from './connectors';
import { normaliseLabels } from './labels';
import { type NodeStyle, isNode, nodeTitle, setNodeTitle } from './nodes';
import type { TitleTarget } from './title-editor';

interface EditHost {
  readonly canvas: Canvas;
  beginEdit(): void;
  commit(): void;
}

/** Sets the title of a node or connector; an undoable change is one edit. */
export function setShapeTitle(host: EditHost, text: string, undoable: boolean, target: TitleTarget | null): void {
  if (!target) return;
  const current = isConnector(target) ? target.sketchloomConnection.title ?? '' : nodeTitle(target);
  if (current === text) return;
  if (undoable) host.beginEdit();
  previewShapeTitle(host.canvas, target, text);
  if (undoable) host.commit();
}

/** Shows a title without recording it (the editor's live preview). */
export function previewShapeTitle(canvas: Canvas, target: TitleTarget, text: string): void {
  if (isConnector(target)) {
    if (text) target.sketchloomConnection.title = text;
    else delete target.sketchloomConnection.title;
    normaliseLabels(canvas);
  } else {
    setNodeTitle(target, text);
  }
  canvas.requestRenderAll();
}

/**
 * Title colour: node labels take it as fill (losing their token), connectors as titleColor. With
 * neither selected it becomes the node tools' override.
 */
export function setShapeTextColor(host: EditHost, overrides: Partial<NodeStyle>, colour: string): void {
  const active = host.canvas.getActiveObject();
  const targets = active ? ((active as { getObjects?: () => FabricObject[] }).getObjects?.() ?? [active]) : [];
  const hit = targets.filter((o) => isNode(o) || isConnector(o));
  if (!hit.length) {
    overrides.textColour = colour;
    return;
  }
  host.beginEdit();
  for (const o of hit) {
    if (isConnector(o)) o.sketchloomConnection.titleColor = colour;
    else if (isNode(o)) {
      const label = o.getObjects()[1] as FabricObject;
      label.set({ fill: colour });
      delete (label as { sketchloomColorToken?: unknown }).sketchloomColorToken;
      o.set('dirty', true);
    }
  }
  host.commit();
}
