/// <reference types="node" />
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { SerialQueue } from '../src/documents/queue';

test('user operations wait for start-up, run one at a time, and make the page inert meanwhile', async () => {
  const inert: boolean[] = [];
  const errors: unknown[] = [];
  const queue = new SerialQueue((on) => inert.push(on), (error) => errors.push(error));
  assert.equal(await queue.user(async () => {}), false, 'ignored before ready');
  queue.ready = true;
  let release!: () => void;
  const first = queue.user(() => new Promise<void>((resolve) => (release = resolve)));
  assert.equal(queue.busy, true);
  assert.equal(await queue.user(async () => {}), false, 'ignored while another runs');
  release();
  assert.equal(await first, true);
  assert.equal(queue.busy, false);
  assert.equal(await queue.user(async () => Promise.reject('磁盘版本已更改，请另存副本')), true);
  assert.deepEqual(errors, ['磁盘版本已更改，请另存副本']);
  assert.deepEqual(inert, [true, false, true, false]);
});

test('background operations keep their order with user operations and never make the page inert', async () => {
  const order: string[] = [];
  const inert: boolean[] = [];
  const queue = new SerialQueue((on) => inert.push(on), () => {});
  queue.ready = true;
  const slow = queue.background(() => new Promise<void>((resolve) => setTimeout(() => (order.push('auto'), resolve()), 20)));
  const user = queue.user(async () => void order.push('user'));
  await Promise.all([slow, user]);
  assert.deepEqual(order, ['auto', 'user']);
  assert.deepEqual(inert, [true, false]);
});
