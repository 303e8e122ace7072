// The tool executor's view of the diagram tools: nodes and connectors built as the flowchart
// tools build them, with the explicit colours an assistant gives (no palette tokens).
import type { FabricObject } from 'fabric';
import type { Anchor } from '../diagram';
import { portPoint } from '../diagram';
import { type Connector, createConnector, isConnector, rerouteAll } from '../flow/connectors';
import type { Flow } from '../flow/flow';
import { type NodeGroup, isNode, nodeFrame } from '../flow/nodes';
import type { DiagramOps, EndSpec } from './host';

const idOf = (object: FabricObject): string | undefined => (object as { sketchloomId?: string }).sketchloomId;

function endPoint(end: EndSpec) {
  if (end.node && isNode(end.node) && end.port !== undefined) {
    const at = portPoint(nodeFrame(end.node), end.port as Anchor);
    return { x: at.x, y: at.y, nodeId: idOf(end.node), anchor: end.port as Anchor };
  }
  return { x: end.x, y: end.y };
}

export function flowDiagram(flow: Flow, objects: () => FabricObject[]): DiagramOps {
  return {
    createNode: (spec) =>
      flow.createNode(spec.shape, spec.centre.x, spec.centre.y, {
        title: spec.title,
        width: spec.width,
        height: spec.height,
        style: { stroke: spec.style.stroke, strokeWidth: spec.style.strokeWidth, fill: spec.style.fill, textColour: spec.style.textColor, token: null },
      }),
    createConnector: (spec) => [
      createConnector(
        endPoint(spec.start),
        endPoint(spec.end),
        { arrow: spec.arrow, stroke: spec.colour, width: spec.width, title: spec.title || undefined, token: null },
        [...objects(), ...spec.obstacles, ...[spec.start.node, spec.end.node].filter((n): n is FabricObject => Boolean(n))],
      ),
    ],
    routeOf: (connector) => (isConnector(connector) ? connector.sketchloomConnection.route ?? [] : []),
    setTitle: (object, title) => flow.setShapeTitle(title, false, object as NodeGroup | Connector),
    rerouteAll: () => void rerouteAll(objects(), true),
  };
}
