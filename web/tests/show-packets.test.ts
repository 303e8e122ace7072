/// <reference types="node" />
// The scene builder against a stand-in canvas, and the receiver against a recording surface.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { type AudienceSurface, AudienceReceiver } from '../src/audience/receiver';
import type { AudiencePacket, AudienceView, LiveStroke, ObjectRecord, PointerState } from '../src/scene/packet';
import { SceneBuilder, type SceneSource, lightDifference } from '../src/scene/scene-builder';

class FakeCanvas implements SceneSource {
  sceneRevision = 0;
  objects: ObjectRecord[] = [];
  extras: ObjectRecord = { version: '7.4.0' };
  viewState: AudienceView = { zoom: 1, x: 0, y: 0, width: 800, height: 600, background: 'paper', appearance: 'light' };
  stroke: LiveStroke | null = null;
  serializeCanvas() {
    return { ...this.extras, objects: this.objects.map((o) => structuredClone(o)) };
  }
  view() {
    return { ...this.viewState };
  }
  audienceStroke() {
    return this.stroke;
  }
  edit(change: () => void) {
    change();
    this.sceneRevision += 1;
  }
}

const rect = (id: string, extra: ObjectRecord = {}): ObjectRecord => ({ type: 'Rect', sketchloomId: id, left: 0, top: 0, width: 10, height: 10, fill: '#000', ...extra });

function started() {
  const canvas = new FakeCanvas();
  canvas.objects = [rect('a'), rect('b')];
  const builder = new SceneBuilder(canvas);
  const full = builder.next(null, true, false);
  return { canvas, builder, full };
}

describe('scene builder', () => {
  test('the first packet is full with revision 1 and everything in it', () => {
    const { full } = started();
    assert.equal(full?.revision, 1);
    assert.equal(full?.reset, true);
    assert.deepEqual(full?.order, ['a', 'b']);
    assert.deepEqual(Object.keys(full?.objects ?? {}), ['a', 'b']);
    assert.deepEqual(full?.extras, { version: '7.4.0' });
    assert.equal(full?.stroke, null);
  });

  test('nothing changed gives no packet, and revisions follow each other', () => {
    const { canvas, builder } = started();
    assert.equal(builder.next(null, false, false), null);
    canvas.edit(() => (canvas.objects[0]!.left = 5));
    assert.equal(builder.next(null, false, false)?.revision, 2);
  });

  const cases: [string, (c: FakeCanvas) => void, Partial<AudiencePacket>][] = [
    ['a move is a light delta', (c) => Object.assign(c.objects[0]!, { left: 40, top: 12 }), { light: { a: { left: 40, top: 12 } } }],
    ['a recolour is a light fill', (c) => (c.objects[1]!.fill = '#f00'), { light: { b: { fill: '#f00' } } }],
    ['a new object travels whole with the new order', (c) => c.objects.push(rect('c')), { objects: { c: rect('c') }, order: ['a', 'b', 'c'] }],
    ['a shape change sends the whole record', (c) => (c.objects[0]!.width = 30), { objects: { a: rect('a', { width: 30 }) } }],
    ['a removed key sends the whole record', (c) => delete c.objects[0]!.fill, { objects: { a: (({ fill, ...r }) => r)(rect('a')) } }],
    ['a fill turned into a gradient object is no light change', (c) => (c.objects[0]!.fill = { type: 'linear' }), { objects: { a: rect('a', { fill: { type: 'linear' } }) } }],
    ['a removal sends only the order', (c) => c.objects.splice(0, 1), { order: ['b'] }],
    ['restacking sends only the order', (c) => c.objects.reverse(), { order: ['b', 'a'] }],
  ];
  for (const [name, change, expected] of cases) {
    test(name, () => {
      const { canvas, builder } = started();
      canvas.edit(() => change(canvas));
      assert.deepEqual(builder.next(null, false, false), { revision: 2, reset: false, ...expected });
    });
  }

  test('a change of the extras turns the packet into a full one', () => {
    const { canvas, builder } = started();
    canvas.edit(() => {
      canvas.extras = { version: '7.4.0', background: '#eee' };
      canvas.objects[0]!.left = 3;
    });
    const packet = builder.next(null, false, false);
    assert.equal(packet?.reset, true);
    assert.deepEqual(packet?.extras, { version: '7.4.0', background: '#eee' });
    assert.equal((packet?.objects?.a as ObjectRecord).left, 3);
  });

  test('a stroke starts whole, grows by its tail, rewinds from the first changed point and ends with null', () => {
    const { canvas, builder } = started();
    canvas.stroke = { id: 7, kind: 'normal', color: '#111', width: 4, points: [{ x: 0, y: 0 }] };
    assert.deepEqual(builder.next(null, false, false)?.stroke, canvas.stroke);
    canvas.stroke.points.push({ x: 1, y: 1 }, { x: 2, y: 2 });
    assert.deepEqual(builder.next(null, false, false)?.strokeTail, { id: 7, from: 1, points: [{ x: 1, y: 1 }, { x: 2, y: 2 }] });
    assert.equal(builder.next(null, false, false), null, 'an unchanged stroke sends nothing');
    canvas.stroke.points[2] = { x: 9, y: 9 };
    assert.deepEqual(builder.next(null, false, false)?.strokeTail, { id: 7, from: 2, points: [{ x: 9, y: 9 }] });
    canvas.stroke = { ...canvas.stroke, id: 8, points: [{ x: 5, y: 5 }] };
    assert.equal(builder.next(null, false, false)?.stroke?.id, 8, 'a new stroke travels whole');
    canvas.stroke = null;
    const end = builder.next(null, false, false);
    assert.ok(end && 'stroke' in end && end.stroke === null);
  });

  test('the view and the pointer travel when they change; the pointer is compared by identity', () => {
    const { canvas, builder } = started();
    canvas.viewState.zoom = 2;
    assert.deepEqual(builder.next(null, false, false), { revision: 2, reset: false, view: canvas.view() });
    const pointer: PointerState = { mode: 'laser', color: 'sky', pointer: { x: 1, y: 2 }, radius: 120, trail: [], now: 1 };
    assert.equal(builder.next(pointer, false, false)?.pointer, pointer);
    assert.equal(builder.next(pointer, false, false), null);
    assert.equal(builder.next({ ...pointer }, false, false)?.revision, 4);
  });

  test('while paused nothing is read; a requested full packet shows the state from before the pause', () => {
    const { canvas, builder } = started();
    canvas.edit(() => (canvas.objects[0]!.left = 99));
    assert.equal(builder.next(null, false, true), null);
    const frozen = builder.next(null, true, true);
    assert.equal(frozen?.reset, true);
    assert.equal((frozen?.objects?.a as ObjectRecord).left, 0);
    assert.deepEqual(builder.next(null, false, false)?.light, { a: { left: 99 } });
  });

  test('light difference accepts only light keys with the right kind of value', () => {
    assert.deepEqual(lightDifference({ left: 1, flipX: false }, { left: 2, flipX: true }), { left: 2, flipX: true });
    assert.deepEqual(lightDifference({ stroke: '#000' }, { stroke: null }), { stroke: null });
    assert.equal(lightDifference({ left: 1 }, { left: '2' }), null);
    assert.equal(lightDifference({ text: 'a' }, { text: 'b' }), null);
    assert.deepEqual(lightDifference({ path: [[1, 2]] }, { path: [[1, 2]] }), {});
  });
});

class RecordingSurface implements AudienceSurface {
  applied: number[] = [];
  strokes: (LiveStroke | null)[] = [];
  fail = new Set<number>();
  setView(): void {}
  setPointer(): void {}
  showStroke(stroke: LiveStroke | null): void {
    this.strokes.push(stroke && structuredClone(stroke));
  }
  async applyScene(packet: AudiencePacket): Promise<boolean> {
    await Promise.resolve();
    if (this.fail.has(packet.revision)) throw new Error('cannot build');
    this.applied.push(packet.revision);
    return true;
  }
  sceneShown(): void {}
}

function receiving() {
  const surface = new RecordingSurface();
  let asked = 0;
  const receiver = new AudienceReceiver(surface, () => (asked += 1));
  return { surface, receiver, asked: () => asked };
}

const full = (revision: number, extra: Partial<AudiencePacket> = {}): AudiencePacket =>
  ({ revision, reset: true, order: [], objects: {}, extras: {}, view: { zoom: 1, x: 0, y: 0, width: 10, height: 10, background: 'paper', appearance: 'light' }, stroke: null, pointer: null, ...extra });
const delta = (revision: number, extra: Partial<AudiencePacket> = { light: { a: { left: revision } } }): AudiencePacket => ({ revision, reset: false, ...extra });

describe('audience receiver', () => {
  test('a delta before any full packet is ignored; the first full packet shows the stage', async () => {
    const { surface, receiver, asked } = receiving();
    receiver.receive(delta(1));
    receiver.receive(full(2));
    receiver.receive(delta(3));
    await receiver.settled();
    assert.deepEqual(surface.applied, [2, 3]);
    assert.equal(asked(), 0);
  });

  test('a lost revision asks for one full scene, ignores what follows, and the full scene resumes', async () => {
    const { surface, receiver, asked } = receiving();
    receiver.receive(full(5));
    receiver.receive(delta(6));
    await receiver.settled();
    for (const packet of [delta(8), delta(9), delta(10)]) receiver.receive(packet);
    assert.equal(asked(), 1);
    receiver.receive(full(11));
    receiver.receive(delta(12));
    await receiver.settled();
    assert.deepEqual(surface.applied, [5, 6, 11, 12]);
  });

  test('a failed application asks for a full scene; two failed full packets block deltas until the next full packet', async () => {
    const { surface, receiver, asked } = receiving();
    surface.fail = new Set([2, 3, 4]);
    receiver.receive(full(1));
    receiver.receive(delta(2));
    await receiver.settled();
    assert.equal(asked(), 1);
    receiver.receive(full(3));
    await receiver.settled();
    assert.equal(asked(), 2);
    receiver.receive(full(4));
    await receiver.settled();
    assert.equal(receiver.blocked, true);
    receiver.receive(delta(5));
    assert.equal(asked(), 3, 'a scene delta while blocked asks again');
    receiver.receive(full(6));
    await receiver.settled();
    assert.equal(receiver.blocked, false);
    assert.deepEqual(surface.applied, [1, 6]);
  });

  test('a stroke tail extends the shown stroke; one that does not fit asks for a full scene', () => {
    const { surface, receiver, asked } = receiving();
    receiver.receive(full(1, { stroke: { id: 3, kind: 'normal', color: '#000', width: 2, points: [{ x: 0, y: 0 }, { x: 1, y: 1 }] } }));
    receiver.receive(delta(2, { strokeTail: { id: 3, from: 1, points: [{ x: 2, y: 2 }, { x: 3, y: 3 }] } }));
    assert.deepEqual(surface.strokes.at(-1)?.points.map((p) => p.x), [0, 2, 3]);
    receiver.receive(delta(3, { strokeTail: { id: 3, from: 9, points: [] } }));
    assert.equal(asked(), 1);
  });

  test('a stroke that ends with its final object disappears only after the object is applied', async () => {
    const { surface, receiver } = receiving();
    receiver.receive(full(1, { stroke: { id: 3, kind: 'normal', color: '#000', width: 2, points: [{ x: 0, y: 0 }] } }));
    await receiver.settled();
    surface.strokes = [];
    receiver.receive(delta(2, { stroke: null, objects: { s: rect('s') }, order: ['s'] }));
    assert.deepEqual(surface.strokes, [], 'still shown while the object is built');
    await receiver.settled();
    assert.deepEqual(surface.applied.at(-1), 2);
    assert.deepEqual(surface.strokes, [null]);
  });
});
