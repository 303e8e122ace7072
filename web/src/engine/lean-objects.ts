// What each of thousands of Fabric objects need not pay for on its own when a drawing loads.
import { FabricText, InteractiveFabricObject, Path, type TBBox, Textbox } from 'fabric';

// One set of controls per kind of object instead of nine new controls per object. Controls hold
// no state of their own object (they are given it), and code that needs other controls assigns
// a new set to that object instead of changing the shared one.
for (const kind of [InteractiveFabricObject, Textbox]) {
  const create = kind.createControls;
  const shared = new Map<unknown, ReturnType<typeof create>>();
  kind.createControls = function (this: unknown) {
    let made = shared.get(this);
    if (!made) shared.set(this, (made = create.call(this)));
    return { controls: made.controls };
  };
}

// Printable ASCII has one grapheme per character; Unicode segmentation, which is slow to start
// for each string, is needed only for the rest.
const PLAIN = /^[\x20-\x7e]*$/;
const segment = FabricText.prototype.graphemeSplit;
FabricText.prototype.graphemeSplit = function (this: FabricText, value: string): string[] {
  return PLAIN.test(value) ? value.split('') : segment.call(this, value);
};

// A path's bounds, worked out as Fabric does (the same points, the same arithmetic, so the same
// numbers) without the arrays and points it makes for every curve: at thousands of strokes those
// dominated loading and the collector's work after it.
Path.prototype._calcBoundsFromPath = function (this: Path): TBBox {
  let count = 0;
  let left = 0;
  let top = 0;
  let right = 0;
  let bottom = 0;
  const add = (x: number, y: number): void => {
    if (x > right || !count) right = x;
    if (x < left || !count) left = x;
    if (y > bottom || !count) bottom = y;
    if (y < top || !count) top = y;
    count++;
  };
  let startX = 0;
  let startY = 0;
  let x = 0;
  let y = 0;
  const curve = (cp1x: number, cp1y: number, cp2x: number, cp2y: number, endx: number, endy: number): void => {
    const xs = curveExtent(x, cp1x, cp2x, endx);
    const ys = curveExtent(y, cp1y, cp2y, endy);
    let minX = Math.min(x, endx);
    let maxX = Math.max(x, endx);
    let minY = Math.min(y, endy);
    let maxY = Math.max(y, endy);
    // Each root in either axis gives a point whose two coordinates both count.
    for (const roots of [xs, ys]) {
      for (const t of roots) {
        const px = onCurve(t, x, cp1x, cp2x, endx);
        const py = onCurve(t, y, cp1y, cp2y, endy);
        minX = Math.min(minX, px);
        maxX = Math.max(maxX, px);
        minY = Math.min(minY, py);
        maxY = Math.max(maxY, py);
      }
    }
    add(minX, minY);
    add(maxX, maxY);
  };
  for (const command of this.path) {
    switch (command[0]) {
      case 'L':
        x = command[1];
        y = command[2];
        add(startX, startY);
        add(x, y);
        break;
      case 'M':
        x = startX = command[1];
        y = startY = command[2];
        break;
      case 'C':
        curve(command[1], command[2], command[3], command[4], command[5], command[6]);
        x = command[5];
        y = command[6];
        break;
      case 'Q':
        curve(command[1], command[2], command[1], command[2], command[3], command[4]);
        x = command[3];
        y = command[4];
        break;
      case 'Z':
        x = startX;
        y = startY;
        break;
    }
  }
  return { left, top, width: right - left, height: bottom - top };
};

const NO_ROOTS: number[] = [];

/** The parameters in (0, 1) where a cubic's coordinate turns, as Fabric finds them. */
function curveExtent(beg: number, cp1: number, cp2: number, end: number): number[] {
  const b = 6 * beg - 12 * cp1 + 6 * cp2;
  const a = -3 * beg + 9 * cp1 - 9 * cp2 + 3 * end;
  const c = 3 * cp1 - 3 * beg;
  if (Math.abs(a) < 1e-12) {
    if (Math.abs(b) < 1e-12) return NO_ROOTS;
    const t = -c / b;
    return 0 < t && t < 1 ? [t] : NO_ROOTS;
  }
  const b2ac = b * b - 4 * c * a;
  if (b2ac < 0) return NO_ROOTS;
  const sqrtb2ac = Math.sqrt(b2ac);
  const t1 = (-b + sqrtb2ac) / (2 * a);
  const t2 = (-b - sqrtb2ac) / (2 * a);
  const roots: number[] = [];
  if (0 < t1 && t1 < 1) roots.push(t1);
  if (0 < t2 && t2 < 1) roots.push(t2);
  return roots;
}

/** A cubic's coordinate at t, in Fabric's order of operations. */
const onCurve = (t: number, beg: number, cp1: number, cp2: number, end: number): number =>
  end * t ** 3 + cp2 * (3 * t ** 2 * (1 - t)) + cp1 * (3 * t * (1 - t) ** 2) + beg * (1 - t) ** 3;
