// The view transform [zoom, 0, 0, zoom, x, y]: zooming about a point, fitting content, the wheel.
export type View = [number, number, number, number, number, number];

export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 8;
export const ZOOM_STEP = 1.2;

export const clampZoom = (zoom: number): number => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));

/** The view after multiplying the zoom by `factor` (clamped) about the screen point (x, y). */
export function zoomAt(view: View, x: number, y: number, factor: number): View {
  const zoom = clampZoom(view[0] * factor);
  const k = zoom / view[0];
  return [zoom, 0, 0, zoom, x - (x - view[4]) * k, y - (y - view[5]) * k];
}

export interface ContentBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The view that fits the content box into a W × H canvas area, centred; null content resets the view. */
export function fitView(box: ContentBox | null, width: number, height: number): View {
  if (!box) return [1, 0, 0, 1, 0, 0];
  const padding = Math.min(205, 0.28 * Math.min(width, height));
  const w = Math.max(1, box.width);
  const h = Math.max(1, box.height);
  const zoom = Math.min(4, Math.max(MIN_ZOOM, Math.min((width - padding) / w, (height - padding) / h)));
  const cx = box.left + w / 2;
  const cy = box.top + h / 2;
  return [zoom, 0, 0, zoom, width / 2 - cx * zoom, height / 2 - cy * zoom];
}

export type WheelAction = { zoom: number; x: number; y: number } | { panX: number; panY: number };

/** Control (and touchpad pinches) zoom about the pointer by 0.999^deltaY; otherwise the wheel pans. */
export function wheelAction(
  e: { ctrlKey: boolean; deltaX: number; deltaY: number; deltaMode: number; x: number; y: number },
  canvasHeight: number,
): WheelAction {
  if (e.ctrlKey) return { zoom: 0.999 ** e.deltaY, x: e.x, y: e.y };
  const unit = e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? canvasHeight : 1;
  return { panX: -e.deltaX * unit, panY: -e.deltaY * unit };
}

export const zoomLabel = (zoom: number): string => `${Math.round(zoom * 100)}%`;
export const gridSize = (zoom: number): number => 24 * zoom;

/** Ruler tick spacing in scene units for a zoom: every fifth tick is a labelled major tick. */
export function rulerUnit(zoom: number): number {
  const n = 70 / zoom;
  const r = 10 ** Math.floor(Math.log10(n));
  const step = [1, 2, 5, 10].find((v) => v * r >= n) ?? 10;
  return (step * r) / 5;
}
