// A seeded drawing of n objects for the large-drawing benchmark: 40 % 50-point pen strokes, 30 %
// rectangles, 15 % ellipses, 15 % texts, spread so that about 200 objects fall in a 1280 × 800 view.
// The same seed always gives the same file.

/** mulberry32: a small, fast, seedable generator in [0, 1). */
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const VIEW = { width: 1280, height: 800 };
const PER_VIEW = 200;
const COLOURS = ['#252c2a', '#d94841', '#2f6fdf', '#2f9e62', '#d9822b', '#7c5cd6'];
const WORDS = ['plan', 'idea', 'next step', 'review', 'ship it', 'draft', 'why?', 'users', 'metrics', 'done'];

/** The scene area that holds n objects at the target density (the view's aspect ratio). */
export function sceneSize(n) {
  const scale = Math.sqrt(Math.max(1, n / PER_VIEW));
  return { width: Math.round(VIEW.width * scale), height: Math.round(VIEW.height * scale) };
}

function uuid(random) {
  const hex = Array.from({ length: 32 }, () => Math.floor(random() * 16).toString(16));
  hex[12] = '4';
  hex[16] = '89ab'[Math.floor(random() * 4)];
  const h = hex.join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

const round = (v) => Math.round(v * 100) / 100;

function stroke(random, x, y, colour) {
  const path = [];
  let [px, py] = [x, y];
  let angle = random() * Math.PI * 2;
  path.push(['M', round(px), round(py)]);
  for (let i = 1; i < 50; i++) {
    angle += (random() - 0.5) * 0.8;
    const nx = px + Math.cos(angle) * 4;
    const ny = py + Math.sin(angle) * 4;
    path.push(['Q', round(px), round(py), round((px + nx) / 2), round((py + ny) / 2)]);
    [px, py] = [nx, ny];
  }
  path.push(['L', round(px), round(py)]);
  const width = 2 + Math.floor(random() * 6);
  return {
    type: 'Path', version: '7.4.0', originX: 'left', originY: 'top', fill: null, stroke: colour, strokeWidth: width,
    strokeLineCap: 'round', strokeLineJoin: 'round', path,
    sketchloomKind: 'stroke', sketchloomBrushKind: 'normal', sketchloomColor: colour, sketchloomBaseWidth: width,
  };
}

function box(random, type, x, y, colour) {
  const width = round(40 + random() * 160);
  const height = round(30 + random() * 120);
  const base = {
    version: '7.4.0', originX: 'left', originY: 'top', left: round(x), top: round(y), width, height,
    fill: random() < 0.5 ? '' : `${colour}33`, stroke: colour, strokeWidth: 2 + Math.floor(random() * 4),
    sketchloomKind: 'shape',
  };
  return type === 'Rect'
    ? { type, ...base, rx: 0, ry: 0 }
    : { type, ...base, rx: round(width / 2), ry: round(height / 2) };
}

function text(random, x, y, colour) {
  return {
    type: 'IText', version: '7.4.0', originX: 'left', originY: 'top', left: round(x), top: round(y),
    fill: colour, strokeWidth: 1, text: WORDS[Math.floor(random() * WORDS.length)],
    fontSize: 18 + Math.floor(random() * 20), fontFamily: 'sans-serif', fontWeight: '400', lineHeight: 1.25,
    sketchloomKind: 'text',
  };
}

/** The version 4 envelope of a seeded drawing with n objects. */
export function seededDrawing(n, seed = 20260514) {
  const random = generator(seed);
  const { width, height } = sceneSize(n);
  const objects = [];
  for (let i = 0; i < n; i++) {
    const x = random() * width;
    const y = random() * height;
    const colour = COLOURS[Math.floor(random() * COLOURS.length)];
    const pick = random();
    const record =
      pick < 0.4 ? stroke(random, x, y, colour)
        : pick < 0.7 ? box(random, 'Rect', x, y, colour)
          : pick < 0.85 ? box(random, 'Ellipse', x, y, colour)
            : text(random, x, y, colour);
    record.sketchloomId = uuid(random);
    objects.push(record);
  }
  return {
    version: 4,
    json: { version: '7.4.0', objects },
    viewport: { zoom: 1, x: 0, y: 0 },
    background: 'paper',
    updatedAt: 1,
    documentId: uuid(random),
  };
}
