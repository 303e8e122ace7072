/// <reference types="node" />
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { describe, test } from 'node:test';
import {
  FILL_BASES, TEXTURED_PAPERS, TOKENS, applyObjectPalette, fillColour, paletteOf, paperBase,
  textureTile, tokenColour, tokenList, type ColourContext,
} from '../src/palette';
import { normaliseColour } from '../src/palette/normalise';
import { firstLineOffset } from '../src/palette/paint';

const light = (paper: string): ColourContext => ({ appearance: 'light', paper });
const dark = (paper: string): ColourContext => ({ appearance: 'dark', paper });

describe('palette selection and token colours', () => {
  test('the paper and appearance pick the palette', () => {
    const cases: Array<[ColourContext, string]> = [
      [light('paper'), 'light'], [dark('paper'), 'dark'], [light('slate'), 'dark'], [light('kraft'), 'kraft'],
      [dark('kraft'), 'dark'], [light('blueprint'), 'blueprint'], [dark('blueprint'), 'blueprint'],
      [light('no-such-paper'), 'light'],
    ];
    for (const [context, palette] of cases) assert.equal(paletteOf(context), palette, JSON.stringify(context));
  });

  test('ink follows the paper', () => {
    assert.equal(tokenColour('ink', light('slate')), '#f1efe9');
    assert.equal(tokenColour('ink', dark('blueprint')), '#f5f9ff');
    assert.equal(tokenColour('ink', dark('kraft')), '#f1efe9');
    assert.equal(tokenColour('ink', light('kraft')), '#2a2018');
  });

  test('tokenList gives the twelve tokens in display order', () => {
    const list = tokenList(light('paper'));
    assert.deepEqual(list.map((entry) => entry.token), [...TOKENS]);
    assert.deepEqual(list[11], { token: 'graphite', colour: '#5f6570' });
  });
});

describe('fill mixing', () => {
  test('mixes each channel with halves rounded up', () => {
    assert.equal(fillColour('ochre', light('paper'), 0.14), '#f0ebdf');
    assert.equal(fillColour('teal', light('paper'), 0.32), '#b4d3d1');
    // 0x1c + (0x65 − 0x1c) × 0.5 = 28 + 36.5 → 65 (0x41): the half goes up.
    assert.equal(fillColour('teal', dark('paper'), 0.5).slice(0, 3), '#41');
  });

  test('strength 0 gives the fill base and strength 1 the token itself', () => {
    for (const context of [light('paper'), light('kraft'), dark('paper'), light('blueprint')]) {
      assert.equal(fillColour('rose', context, 0), FILL_BASES[paletteOf(context)]);
      assert.equal(fillColour('rose', context, 1), tokenColour('rose', context));
      assert.equal(fillColour('rose', context), tokenColour('rose', context));
    }
  });
});

describe('colour normalisation', () => {
  const cases: Array<[unknown, string]> = [
    [null, ''], [undefined, ''], [12, 'custom'], ['', ''], ['  None ', ''], ['transparent', ''],
    ['rgba(1, 2, 3, 0)', ''], ['#FFF', '#ffffff'], ['rgba(0,0,0,0.5)', '#00000080'], ['Red', '#ff0000'],
    ['hsl(120, 100%, 50%)', '#00ff00'], ['black', '#000000'], ['wobbly', 'custom'], ['#12345', 'custom'],
  ];
  for (const [input, expected] of cases) {
    test(`${JSON.stringify(input)} → ${JSON.stringify(expected)}`, () => assert.equal(normaliseColour(input), expected));
  }
});

describe('re-colouring records', () => {
  test('paper change turns ink text light and leaves fixed colours alone', () => {
    const text = { type: 'IText', sketchloomKind: 'text', sketchloomColorToken: 'ink', fill: '#252c2a' };
    const fixed = { type: 'IText', sketchloomKind: 'text', fill: '#123456' };
    assert.equal(applyObjectPalette(text, light('slate')), true);
    assert.equal(text.fill, '#f1efe9');
    assert.equal(applyObjectPalette(fixed, light('slate')), false);
    assert.equal(fixed.fill, '#123456');
    assert.equal(applyObjectPalette(text, light('slate')), false, 'nothing changes the second time');
  });

  test('strokes colour stroke, fill or a tint by their shape', () => {
    const vector = { type: 'Path', sketchloomKind: 'stroke', sketchloomColorToken: 'sage', stroke: '#000', strokeWidth: 3 };
    const fountain = { type: 'Path', sketchloomKind: 'stroke', sketchloomColorToken: 'sage', fill: '#000', stroke: null, strokeWidth: 0 };
    const raster = {
      type: 'Image', sketchloomKind: 'stroke', sketchloomColorToken: 'sage',
      filters: [{ type: 'Grayscale' }, { type: 'BlendColor', mode: 'tint', color: '#000000', alpha: 1 }],
    };
    for (const object of [vector, fountain, raster]) applyObjectPalette(object, dark('paper'));
    assert.equal(vector.stroke, '#7ec49b');
    assert.equal(fountain.fill, '#7ec49b');
    assert.equal(fountain.stroke, null);
    assert.equal((raster as Record<string, unknown>).sketchloomColor, '#7ec49b');
    assert.deepEqual(raster.filters, [{ type: 'Grayscale' }, { type: 'BlendColor', color: '#7ec49b', mode: 'tint', alpha: 1 }]);
  });

  test('a raster stroke gets a tint only when its colour changes', () => {
    const drawn = { type: 'Image', sketchloomKind: 'stroke', sketchloomColorToken: 'ink', sketchloomColor: '#252c2a', filters: [] };
    assert.equal(applyObjectPalette(drawn, light('paper')), false);
    assert.deepEqual(drawn.filters, []);
    assert.equal(applyObjectPalette(drawn, light('slate')), true);
    assert.deepEqual(drawn.filters, [{ type: 'BlendColor', color: '#f1efe9', mode: 'tint', alpha: 1 }]);
    assert.equal(applyObjectPalette(drawn, light('paper')), true, 'back on paper the tint follows');
    assert.deepEqual(drawn.filters, [{ type: 'BlendColor', color: '#252c2a', mode: 'tint', alpha: 1 }]);
  });

  test('a node group colours its body outline; the body fill and label follow their own tokens', () => {
    const node = {
      type: 'Group', sketchloomKind: 'shape', sketchloomNode: 'rectangle', sketchloomColorToken: 'ocean',
      objects: [
        { type: 'Rect', stroke: '#000', fill: '#fff', sketchloomFillToken: 'ocean', sketchloomFillStrength: 0 },
        { type: 'Textbox', fill: '#000', sketchloomColorToken: 'ink' },
      ],
    };
    assert.equal(applyObjectPalette(node, light('blueprint')), true);
    assert.deepEqual(node.objects.map((o) => [o.stroke, o.fill]), [['#7fd0ff', '#13314f'], [undefined, '#f5f9ff']]);
  });

  test('magnets keep their colours on every paper', () => {
    const magnet = {
      type: 'Group', sketchloomKind: 'magnet', sketchloomColorToken: 'ink',
      objects: [{ type: 'Path', fill: '#ff0000', sketchloomFillToken: 'coral' }],
    };
    for (const paper of ['slate', 'blueprint', 'kraft']) assert.equal(applyObjectPalette(magnet, dark(paper)), false);
    assert.equal(magnet.objects[0]?.fill, '#ff0000');
  });

  test('an unknown token is no token', () => {
    const shape = { type: 'Rect', sketchloomKind: 'shape', sketchloomColorToken: 'mauve', stroke: '#000' };
    assert.equal(applyObjectPalette(shape, dark('slate')), false);
  });
});

describe('papers', () => {
  test('base colours, unknown papers and pattern papers', () => {
    assert.equal(paperBase('linen', 'light'), '#efe9dc');
    assert.equal(paperBase('blueprint', 'dark'), '#0c2036');
    assert.equal(paperBase('nonsense', 'light'), '#ffffff');
    assert.equal(paperBase('nonsense', 'dark'), '#121214');
    assert.equal(paperBase('manuscript', 'dark'), '#252124');
  });

  test('grid lines are fixed to scene multiples of 24', () => {
    assert.equal(firstLineOffset(10, 2, 48), 28);
    assert.equal(firstLineOffset(-10, 2, 48), 20);
    assert.equal(firstLineOffset(48, 1, 24), 0);
  });

  test('texture tiles keep their generated pixels', () => {
    const digests = Object.fromEntries(TEXTURED_PAPERS.flatMap((paper) => (['light', 'dark'] as const).map((appearance) => [
      `${paper}/${appearance}`,
      createHash('sha256').update(textureTile(paper, appearance)).digest('hex').slice(0, 16),
    ])));
    assert.deepEqual(digests, TEXTURE_DIGESTS);
  });

  test('the first kraft pixel follows the generator by hand', () => {
    // h = (imul(4017759 ^ (4017759 >>> 15), 4017759 | 1) + 1831565813) mod 2^32, w = h / 2^32.
    const h = (Math.imul(4017759 ^ (4017759 >>> 15), 4017759) + 1831565813) >>> 0;
    const w = h / 2 ** 32;
    const m = w > 0.965 ? -18 : w < 0.03 ? 10 : 11 * (w - 0.5);
    assert.deepEqual([...textureTile('kraft', 'light').subarray(0, 4)],
      [Math.round(228 + m), Math.round(213 + 0.92 * m), Math.round(190 + 0.85 * m), 255]);
  });
});

// First 16 hex digits of the SHA-256 of each tile's RGBA bytes (checked against a separate implementation).
const TEXTURE_DIGESTS: Record<string, string> = {
  'watercolor/light': '12d2f2f232217b54', 'watercolor/dark': '2846d8d3ce21a65a',
  'linen/light': '10b3162375861af8', 'linen/dark': '6b77a4201254bd86',
  'kraft/light': 'ecff842a6b1b0b92', 'kraft/dark': '66ca6989a1ef424b',
  'engineering/light': 'e9bba24cf5ea26c5', 'engineering/dark': '4ae67768f79d01cc',
  'blueprint/light': 'e31fb3fa2cb121ae', 'blueprint/dark': 'e65b6c0287c11998',
  'slate/light': 'df518c979a5828b3', 'slate/dark': 'ebab627e145bd29f',
};
