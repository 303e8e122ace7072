// Connector labels: one text box per titled connector showing its title halfway along the route,
// directly above the connector in stacking order. Labels of missing or untitled connectors go.
import { type Canvas, type FabricObject, Textbox } from 'fabric';
import { type Point, apply, connectorLabelWidth, halfway } from '../diagram';
import { type Connector, isConnector } from './connectors';

export type ConnectorLabel = Textbox & { sketchloomConnectionLabel: string };

export const isConnectorLabel = (object: FabricObject | undefined | null): object is ConnectorLabel =>
  object instanceof Textbox && typeof (object as { sketchloomConnectionLabel?: unknown }).sketchloomConnectionLabel === 'string';

export const connectorTitle = (connector: Connector): string => connector.sketchloomConnection.title ?? '';

/** The label colour: the title colour, else the connector's stroke, else #171717. */
export const labelColour = (connector: Connector): string =>
  connector.sketchloomConnection.titleColor || (typeof connector.stroke === 'string' && connector.stroke) || '#171717';

/** The scene point halfway along a connector's route. */
export function labelPoint(connector: Connector): Point | null {
  const record = connector.sketchloomConnection;
  const points = record.route ?? [record.start, record.end];
  const middle = halfway(points);
  if (!middle) return null;
  const o = connector.pathOffset;
  return apply(connector.calcTransformMatrix() as never, { x: middle.x - o.x, y: middle.y - o.y });
}

/** Label behaviour that is not saved: not selectable, a text cursor, its connector takes clicks. */
export function adoptLabel(label: ConnectorLabel): void {
  label.set({ selectable: false, hoverCursor: 'text', lockMovementX: true, lockMovementY: true, hasControls: false });
}

function createLabel(connector: Connector): ConnectorLabel {
  const label = new Textbox('', {
    fontFamily: 'Arial',
    fontSize: 16,
    textAlign: 'center',
    backgroundColor: '#ffffff',
    padding: 4,
    originX: 'center',
    originY: 'center',
  }) as ConnectorLabel;
  label.sketchloomConnectionLabel = connector.sketchloomId ?? '';
  adoptLabel(label);
  return label;
}

/** Updates one label from its connector: text, colour, width, position. */
export function placeLabel(label: ConnectorLabel, connector: Connector): void {
  const title = connectorTitle(connector);
  if (label.text !== title) label.set({ text: title });
  const at = labelPoint(connector);
  label.set({ fill: labelColour(connector), width: connectorLabelWidth(title), originX: 'center', originY: 'center', angle: 0, scaleX: 1, scaleY: 1, skewX: 0, skewY: 0 });
  if (at) label.set({ left: at.x, top: at.y });
  label.initDimensions();
  label.setCoords();
}

/**
 * Brings labels in line with their connectors: drops orphaned, untitled and duplicate labels,
 * adds missing ones, places each halfway along its route and directly above its connector.
 */
export function normaliseLabels(canvas: Canvas): void {
  const objects = canvas.getObjects();
  const connectors = new Map<string, Connector>();
  for (const o of objects) if (isConnector(o) && o.sketchloomId) connectors.set(o.sketchloomId, o);
  const labels = new Map<string, ConnectorLabel>();
  const drop: FabricObject[] = [];
  for (const o of objects) {
    if (!isConnectorLabel(o)) continue;
    const connector = connectors.get(o.sketchloomConnectionLabel);
    if (!connector || !connectorTitle(connector).trim() || labels.has(o.sketchloomConnectionLabel)) drop.push(o);
    else labels.set(o.sketchloomConnectionLabel, o);
  }
  if (drop.length) canvas.remove(...drop);
  for (const [id, connector] of connectors) {
    if (!connectorTitle(connector).trim()) continue;
    let label = labels.get(id);
    if (!label) {
      label = createLabel(connector);
      canvas.add(label);
    }
    placeLabel(label, connector);
    keepAbove(canvas, label, connector);
  }
}

/** Re-places the labels of connectors that were just re-routed (live, while dragging). */
export function replaceLabels(canvas: Canvas): void {
  const connectors = new Map<string, Connector>();
  const objects = canvas.getObjects();
  for (const o of objects) if (isConnector(o) && o.sketchloomId) connectors.set(o.sketchloomId, o);
  for (const o of objects) {
    if (!isConnectorLabel(o)) continue;
    const connector = connectors.get(o.sketchloomConnectionLabel);
    if (connector) placeLabel(o, connector);
  }
}

/** Moves a label directly above its connector in stacking order. */
export function keepAbove(canvas: Canvas, label: FabricObject, connector: FabricObject): void {
  const objects = canvas.getObjects();
  const at = objects.indexOf(connector);
  const current = objects.indexOf(label);
  if (at < 0 || current === at + 1) return;
  canvas.moveObjectTo(label, current < at ? at : at + 1);
}
