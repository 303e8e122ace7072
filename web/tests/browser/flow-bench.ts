// Browser side of the routing benchmark (bench/tools/flow.bench.mjs): 100 nodes and 200 bound
// connectors on a real canvas; one node dragged across the field, every connector re-routed per
// pointer move as a drag does, each routing call timed.
import { Canvas, type FabricObject } from 'fabric';
import { type Anchor, Obstacles, gridSearch } from '../../src/diagram';
import { RoutingScene, connectorsOf, createConnector, rerouteConnector } from '../../src/flow/connectors';
import { replaceLabels } from '../../src/flow/labels';
import { type NodeGroup, createNode, nodeFrame } from '../../src/flow/nodes';
import { portPoint } from '../../src/diagram';
import { newId } from '../../src/model/ids';

const quantile = (values: number[], q: number) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))] ?? 0;

function field(): { canvas: Canvas; nodes: NodeGroup[] } {
  const element = document.createElement('canvas');
  document.body.append(element);
  const canvas = new Canvas(element, { width: 1920, height: 1080, renderOnAddRemove: false });
  const nodes: NodeGroup[] = [];
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 10; col++) {
      const node = createNode({ shape: (row + col) % 3 === 0 ? 'diamond' : 'rectangle', x: 120 + col * 280, y: 80 + row * 180, title: `Step ${row * 10 + col}` });
      Object.assign(node, { sketchloomId: newId() });
      nodes.push(node);
      canvas.add(node);
    }
  }
  const bind = (a: NodeGroup, aa: Anchor, b: NodeGroup, ba: Anchor) => {
    const p = portPoint(nodeFrame(a), aa);
    const q = portPoint(nodeFrame(b), ba);
    const c = createConnector({ ...p, nodeId: (a as { sketchloomId?: string }).sketchloomId, anchor: aa }, { ...q, nodeId: (b as { sketchloomId?: string }).sketchloomId, anchor: ba }, { arrow: true, stroke: '#3f474d', width: 1.5 }, canvas.getObjects());
    Object.assign(c, { sketchloomId: newId() });
    canvas.insertAt(0, c);
  };
  let made = 0;
  for (let i = 0; i < 100 && made < 200; i++) {
    const [row, col] = [Math.floor(i / 10), i % 10];
    if (col < 9) bind(nodes[i] as NodeGroup, 1, nodes[i + 1] as NodeGroup, 3), made++;
    if (row < 9) bind(nodes[i] as NodeGroup, 2, nodes[i + 10] as NodeGroup, 0), made++;
  }
  for (let i = 0; made < 200; i += 7) bind(nodes[i % 100] as NodeGroup, 1, nodes[(i * 13 + 22) % 100] as NodeGroup, 3), made++;
  return { canvas, nodes };
}

// Counts the routes actually computed (a connector whose obstacles did not change is skipped).
let computed = 0;
const watch = Obstacles.prototype.watch;
Obstacles.prototype.watch = function <T>(this: Obstacles, work: () => T) {
  computed++;
  return watch.call(this, work) as { result: T; area: ReturnType<typeof watch>['area'] };
};

/** Drags node 44 along a diagonal across the field: re-routing time per move and per call. */
function drag(moves: number) {
  const { canvas, nodes } = field();
  const node = nodes[44] as NodeGroup;
  const start = node.getCenterPoint();
  const perMove: number[] = [];
  const parts = { scene: [] as number[], routes: [] as number[], labels: [] as number[] };
  const paints: number[] = [];
  let worst = { ms: 0 };
  let rebuilt = 0;
  computed = 0;
  for (let i = 1; i <= moves; i++) {
    const t = i / moves;
    node.set({ left: start.x - 1100 + 2400 * t, top: start.y - 600 + 1300 * t });
    node.setCoords();
    const began = performance.now();
    const objects = canvas.getObjects() as FabricObject[];
    const scene = new RoutingScene(objects);
    const sceneBuilt = performance.now();
    for (const c of connectorsOf(objects)) {
      const t0 = performance.now();
      if (rerouteConnector(c, scene)) rebuilt++;
      const ms = performance.now() - t0;
      if (ms > worst.ms) worst = { ms };
    }
    const routed = performance.now();
    replaceLabels(canvas);
    const ended = performance.now();
    perMove.push(ended - began);
    parts.scene.push(sceneBuilt - began);
    parts.routes.push(routed - sceneBuilt);
    parts.labels.push(ended - routed);
    // The repaint of the same frame, measured alongside: the machine's speed cancels out of the ratio.
    const p0 = performance.now();
    canvas.renderAll();
    canvas.getContext().getImageData(0, 0, 1, 1);
    paints.push(performance.now() - p0);
  }
  // A pass with nothing moved: every connector is checked and skipped.
  const still: number[] = [];
  for (let i = 0; i < 50; i++) {
    const t0 = performance.now();
    const objects = canvas.getObjects() as FabricObject[];
    const scene = new RoutingScene(objects);
    for (const c of connectorsOf(objects)) rerouteConnector(c, scene);
    still.push(performance.now() - t0);
  }
  canvas.dispose();
  return {
    still: quantile(still, 0.5),
    median: quantile(perMove, 0.5), p95: quantile(perMove, 0.95), worst: worst.ms, rebuiltPerMove: rebuilt / moves, computedPerMove: computed / moves, paint: quantile(paints, 0.5),
    parts: Object.fromEntries(Object.entries(parts).map(([name, times]) => [name, [quantile(times, 0.5), quantile(times, 0.95)]])),
  };
}

/** The grid search alone on a crowded field: 64 obstacles in a checkerboard between the ends. */
function gridWorst(runs: number) {
  const boxes = [];
  for (let i = 0; i < 8; i++) for (let j = 0; j < 8; j++) boxes.push({ left: 100 + i * 120, top: -400 + j * 120, right: 180 + i * 120, bottom: -320 + j * 120 });
  const times: number[] = [];
  let found = 0;
  for (let r = 0; r < runs; r++) {
    const t0 = performance.now();
    if (gridSearch({ x: 0, y: 0 }, { x: 1200, y: 40 }, boxes, 'right', 'left')) found++;
    times.push(performance.now() - t0);
  }
  return { median: quantile(times, 0.5), worst: Math.max(...times), found };
}

Object.assign(window, { harness: { drag, gridWorst } });
