/// <reference types="node" />
// Local versions without a database: which automatic versions are pruned, and the digest.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { test } from 'node:test';
import { canvasBytesDigest, canvasTextDigest, versionDigest } from '../src/versions/digest';
import { MAX_UNLABELLED_BYTES, prunedIds } from '../src/versions/prune';
import { copyName } from '../src/versions/dialog';

const version = (id: string, time: number, bytes = 10, label = '') => ({ id, time, bytes, label });

test('pruning keeps the 20 newest automatic versions and every named one', () => {
  const list = [
    ...Array.from({ length: 22 }, (_, i) => version(`auto${i}`, 1000 + i)),
    version('named-old', 1, 10, 'Client approval'),
  ];
  assert.deepEqual(prunedIds(list).sort(), ['auto0', 'auto1']);
  assert.deepEqual(prunedIds(list.slice(2)), []);
});

test('pruning by size: the first always stays, later ones go once the sum passes 64 MiB', () => {
  const mib = 1024 * 1024;
  assert.deepEqual(prunedIds([version('huge', 3, 100 * mib), version('older', 2, 1), version('named', 1, 100 * mib, 'x')]), ['older']);
  assert.deepEqual(prunedIds([version('a', 3, 40 * mib), version('b', 2, 24 * mib), version('c', 1, 1)]), ['c']);
  assert.equal(40 * mib + 24 * mib, MAX_UNLABELLED_BYTES, 'exactly 64 MiB is still kept');
});

test('the digest is SHA-256 of the JSON text of [background, canvas JSON]', async () => {
  const canvas = { version: '7.4.0', objects: [{ type: 'Rect', left: 1 }, { type: 'IText', text: '草稿 "✓" \u2028 🖊️' }] };
  const expected = createHash('sha256').update(JSON.stringify(['slate', canvas])).digest('hex');
  assert.equal(await versionDigest('slate', canvas), expected);
  assert.equal(await canvasTextDigest('slate', JSON.stringify(canvas)), expected, 'from the canvas text a save holds');
  // As the save holds it between frames: the text encoded in pieces.
  const [head, tail] = [JSON.stringify(canvas).slice(0, 40), JSON.stringify(canvas).slice(40)];
  assert.equal(await canvasBytesDigest('slate', new Blob([new Blob([head]), tail])), expected, 'from the canvas bytes a save holds');
  assert.notEqual(await versionDigest('paper', canvas), expected);
});

test('a copy is named after the drawing and the label or date, with \\ / and : replaced', () => {
  assert.equal(copyName('Plan', { ...version('v', 0), documentId: 'd', digest: '', label: 'a/b\\c:d' }, 'x'), 'Plan · a-b-c-d');
  assert.equal(copyName('Plan', { ...version('v', 0), documentId: 'd', digest: '' }, '12/15/2026, 10:00:00'), 'Plan · 12-15-2026, 10-00-00');
});
