/// <reference types="node" />
// The relay's scene differ: patches that rebuild each recorded scene, assets sent once and bounded,
// and the message of every rule a scene can break.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import jsonpatch from 'fast-json-patch';
import { type RelayUpdate, SceneDiffer } from '../src/relay/differ';
import type { JsonRecord, RelayScene } from '../src/relay/scene';

const A = '00000000-0000-4000-8000-00000000000a';
const B = '00000000-0000-4000-8000-00000000000b';
const C = '00000000-0000-4000-8000-00000000000c';

const rect = (id: string, extra: JsonRecord = {}): JsonRecord => ({ type: 'Rect', sketchloomId: id, left: 10, top: 20, width: 30, height: 40, fill: '#112233', ...extra });
const image = (id: string, src: string): JsonRecord => ({ type: 'Image', sketchloomId: id, left: 0, top: 0, src });
const png = (body: string) => `data:image/png;base64,${body}`;

function scene(records: JsonRecord[], extra: Partial<RelayScene> = {}): RelayScene {
  return {
    background: 'grid',
    objects: Object.fromEntries(records.map((r) => [r.sketchloomId as string, r])),
    order: records.map((r) => r.sketchloomId as string),
    preview: '',
    viewport: { x: 400, y: 300, zoom: 1, width: 800, height: 600 },
    ...extra,
  };
}

/** Feeds scenes through a differ, numbering revisions from 1; null entries are "nothing to send". */
async function run(scenes: RelayScene[], full: (i: number) => boolean = (i) => i === 0): Promise<(RelayUpdate | null)[]> {
  const differ = new SceneDiffer();
  const out: (RelayUpdate | null)[] = [];
  let revision = 0;
  for (const [i, s] of scenes.entries()) {
    const update = await differ.next(s, revision + 1, full(i));
    if (update) revision = update.revision;
    out.push(update);
  }
  return out;
}

describe('patches rebuild every scene of a recording', () => {
  const recorded: [string, RelayScene[]][] = [
    ['move one object', [scene([rect(A), rect(B)]), scene([rect(A, { left: 55, top: 66 }), rect(B)])]],
    ['add, restack and remove', [scene([rect(A)]), scene([rect(A), rect(B)]), scene([rect(B), rect(A)]), scene([rect(B)])]],
    ['edit a path and a text', [
      scene([{ type: 'Path', sketchloomId: A, path: [['M', 0, 0], ['L', 5, 5]] }, { type: 'Textbox', sketchloomId: B, text: 'hi' }]),
      scene([{ type: 'Path', sketchloomId: A, path: [['M', 0, 0], ['Q', 2, 2, 5, 5], ['L', 9, 9]] }, { type: 'Textbox', sketchloomId: B, text: 'hi there/~' }]),
    ]],
    ['pan, zoom, paper and preview', [
      scene([rect(A)]),
      scene([rect(A)], { viewport: { x: -100, y: 50, zoom: 2.5, width: 800, height: 600 }, background: 'slate-dark', preview: png('AAAA') }),
      scene([rect(A)], { preview: '' }),
    ]],
  ];
  for (const [name, scenes] of recorded) {
    test(name, async () => {
      const updates = await run(scenes);
      let rebuilt: RelayScene | null = null;
      for (const [i, update] of updates.entries()) {
        assert.ok(update, `step ${i} sends something`);
        assert.equal(update.version, 2);
        if (update.reset) rebuilt = structuredClone(update.scene!);
        else rebuilt = jsonpatch.applyPatch(rebuilt, update.ops!, true, false).newDocument;
        const expected = structuredClone(scenes[i]!);
        if (expected.preview) expected.preview = `asset:${Object.keys((updates[i] as RelayUpdate).assets)[0]}`;
        assert.deepEqual(rebuilt, expected, `scene ${i}`);
      }
    });
  }

  test('moving one object touches only its left and top; an unchanged scene sends nothing', async () => {
    const [, moved, same] = await run([scene([rect(A), rect(B)]), scene([rect(A), rect(B, { left: 1, top: 2 })]), scene([rect(A), rect(B, { left: 1, top: 2 })])]);
    assert.deepEqual(moved!.ops!.map((op) => op.path).sort(), [`/objects/${B}/left`, `/objects/${B}/top`]);
    assert.deepEqual([moved!.reset, moved!.baseRevision, moved!.revision], [false, 1, 2]);
    assert.equal(same, null);
  });

  test('a full scene is asked for, or comes first; revisions must rise for deltas', async () => {
    const differ = new SceneDiffer();
    assert.equal((await differ.next(scene([rect(A)]), 1, false))!.reset, true);
    await assert.rejects(differ.next(scene([rect(B)]), 1, false), /^Error: Invalid revision$/);
    await assert.rejects(differ.next(scene([rect(B)]), 0, true), /^Error: Invalid revision$/);
    const full = await differ.next(scene([rect(A)]), 7, true);
    assert.deepEqual([full!.reset, full!.baseRevision, full!.scene!.order], [true, 0, [A]]);
  });
});

describe('assets', () => {
  test('a pasted image twice travels once; after a full scene it travels again', async () => {
    const src = png('iVBORw0KGgo=');
    const [first, second, full] = await run(
      [scene([image(A, src)]), scene([image(A, src), image(B, src)]), scene([image(A, src), image(B, src)])],
      (i) => i !== 1,
    );
    const [id] = Object.keys(first!.assets);
    assert.match(id!, /^[0-9a-f]{64}$/);
    assert.equal(first!.scene!.objects[A]!.src, `asset:${id}`);
    assert.deepEqual(second!.assets, {});
    assert.deepEqual(new Set(second!.ops), new Set([{ op: 'add', path: `/objects/${B}`, value: image(B, `asset:${id}`) }, { op: 'add', path: '/order/1', value: B }]));
    assert.deepEqual(full!.assets, { [id!]: src });
  });

  test('past 16 MiB the least recently used assets that are not in use are dropped', async () => {
    // Six images of 3 MiB; a scene holds two at most (a scene stays under 8 MiB).
    const [p, q, r, s, t, u] = 'pqrstu'.split('').map((fill) => png(fill.repeat(3 * 1024 * 1024)));
    const two = (x: string, y?: string) => scene(y ? [image(A, x), image(B, y)] : [image(A, x)]);
    const updates = await run([two(p!, q), two(r!, s), two(t!, q), two(u!), two(p!)]);
    const id = (n: number, url: string) => Object.entries(updates[n]!.assets).find(([, v]) => v === url)?.[0];
    const [pid, rid] = [id(0, p!), id(1, r!)];
    assert.deepEqual(updates.map((x) => Object.keys(x!.assets).length), [2, 2, 1, 1, 1], 'q, used again, is not sent again');
    assert.deepEqual(updates.map((x) => x!.dropAssets), [[], [], [], [pid], [rid]], 'q was used more recently than r and s');
    assert.equal(id(4, p!), pid, 'a dropped asset is sent again when it comes back');
  });
});

describe('every rule a scene can break', () => {
  const base = () => scene([rect(A), image(B, png('AAAA'))]);
  const cases: [string, (s: any) => void, string][] = [
    ['an extra key', (s) => (s.extra = 1), 'Invalid scene'],
    ['a missing key', (s) => delete s.preview, 'Invalid scene'],
    ['a malformed id', (s) => (s.order[0] = 'A'.repeat(36)), 'Invalid objects'],
    ['a repeated id', (s) => s.order.push(A), 'Invalid objects'],
    ['more than 10000 ids', (s) => (s.order = Array.from({ length: 10001 }, (_, i) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`)), 'Invalid objects'],
    ['an object not in the order', (s) => (s.objects[C] = rect(C)), 'Invalid changes'],
    ['an id without its record', (s) => delete s.objects[B], 'Incomplete scene'],
    ['zoom below 0.01', (s) => (s.viewport.zoom = 0.001), 'Invalid viewport'],
    ['a canvas wider than 20000', (s) => (s.viewport.width = 20001), 'Invalid viewport'],
    ['an infinite centre', (s) => (s.viewport.x = Infinity), 'Invalid viewport'],
    ['an unknown paper', (s) => (s.background = 'marble'), 'Invalid preview'],
    ['a preview that is a link', (s) => (s.preview = 'https://example.invalid/a.png'), 'Invalid preview'],
    ['a preview over 600000 characters', (s) => (s.preview = png('A'.repeat(600000))), 'Invalid preview'],
    ['nesting deeper than 40', (s) => { let deep: any = {}; s.objects[A].nested = deep; for (let i = 0; i < 41; i += 1) deep = deep.next = {}; }, 'Scene too complex'],
    ['more than 500000 values', (s) => (s.objects[A].points = new Array(500001).fill(0)), 'Scene too complex'],
    ['a number beyond 1e9', (s) => (s.objects[A].left = 2e9), 'Invalid number'],
    ['a key named __proto__', (s) => (s.objects[A] = JSON.parse(`{"sketchloomId":"${A}","__proto__":{}}`)), 'Invalid key'],
    ['a constructor key', (s) => (s.objects[A].constructor = 1), 'Invalid key'],
    ['an image from the network', (s) => (s.objects[B].src = 'https://example.invalid/cat.png'), 'External images are not allowed'],
    ['a pattern from a file', (s) => (s.objects[A].fill = { type: 'pattern', source: 'file:///etc/passwd' }), 'External images are not allowed'],
    ['a source width of 0', (s) => Object.assign(s.objects[B], { sketchloomSourceWidth: 0, sketchloomSourceHeight: 10 }), 'Invalid image dimensions'],
    ['a source over 64 megapixels', (s) => Object.assign(s.objects[B], { sketchloomSourceWidth: 10000, sketchloomSourceHeight: 7000 }), 'Invalid image dimensions'],
    ['a record under another id', (s) => (s.objects[A].sketchloomId = C), 'Invalid object identity'],
    ['a scene over 8 MiB', (s) => (s.objects[A].text = 'x'.repeat(8 * 1024 * 1024)), 'Scene too large'],
  ];
  for (const [name, breakIt, message] of cases) {
    test(`${name}: "${message}"`, async () => {
      const broken: any = base();
      breakIt(broken);
      await assert.rejects(new SceneDiffer().next(broken, 1, true), (error: Error) => error.message === message);
    });
  }

  test('the scene the rules are written for passes', async () => {
    const good: any = base();
    Object.assign(good.objects[B], { sketchloomSourceWidth: 8000, sketchloomSourceHeight: 8000 });
    good.background = 'blueprint-dark';
    assert.ok(await new SceneDiffer().next(good, 1, true));
  });
});
