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

test('a call between document operations runs at once when none runs, else right after the running one', async () => {
  const order: string[] = [];
  const queue = new SerialQueue(() => {}, () => {});
  queue.ready = true;
  await queue.between(() => order.push('idle'));
  let release!: () => void;
  const opening = queue.user(() => new Promise<void>((resolve) => (release = resolve)).then(() => void order.push('open')));
  const call = queue.between(() => order.push('call'));
  await new Promise((resolve) => setTimeout(resolve, 10));
  assert.deepEqual(order, ['idle'], 'the call waits while the drawing is being opened');
  release();
  await Promise.all([opening, call]);
  assert.deepEqual(order, ['idle', 'open', 'call']);
  await assert.rejects(queue.between(() => Promise.reject(new Error('gone'))), /gone/);
});

test('an operation in turn holds the queue, so a call waits for it, and its failure is reported', async () => {
  const errors: unknown[] = [];
  const queue = new SerialQueue(() => {}, (error) => errors.push(error));
  let release!: () => void;
  const order: string[] = [];
  const held = queue.inTurn(() => new Promise<void>((resolve) => (release = resolve)).then(() => void order.push('open')));
  await new Promise((resolve) => setTimeout(resolve, 0));
  const call = queue.between(() => order.push('call'));
  release();
  await Promise.all([held, call]);
  assert.deepEqual(order, ['open', 'call']);
  await queue.inTurn(() => Promise.reject('unreadable'));
  assert.deepEqual(errors, ['unreadable']);
});
