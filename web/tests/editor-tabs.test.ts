/// <reference types="node" />
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { bindsToPath, displayName, suggestedName } from '../src/documents/names';
import { normaliseSettings, pageDefaults } from '../src/ui/settings';
import { TabStrip, isPristine } from '../src/documents/tabs';

test('tab ids only grow, the launcher is single, and removal picks the tab now at that index', () => {
  const strip = new TabStrip();
  const [a, b, c] = [strip.addCanvas(), strip.addCanvas(), strip.addCanvas()];
  assert.deepEqual([a.id, b.id, c.id], ['tab-1', 'tab-2', 'tab-3']);
  strip.activeId = b.id;
  assert.equal(strip.remove(b.id), c);
  assert.equal(strip.addCanvas().id, 'tab-4');
  strip.activeId = 'tab-4';
  assert.equal(strip.remove('tab-4'), c, 'the last tab falls back to the new last');
  assert.equal(strip.ensureLauncher('Start'), strip.ensureLauncher('Start'));
  assert.equal(strip.tabs.filter((tab) => tab.kind === 'launcher').length, 1);
});

test('next and previous wrap around and need two tabs; a lone launcher cannot be closed', () => {
  const strip = new TabStrip();
  const launcher = strip.ensureLauncher('Start');
  strip.activeId = launcher.id;
  assert.equal(strip.neighbour(1), undefined);
  assert.equal(strip.canClose(launcher), false);
  const tab = strip.addCanvas();
  assert.equal(strip.neighbour(1), tab);
  assert.equal(strip.neighbour(-1), tab);
  strip.activeId = tab.id;
  assert.equal(strip.neighbour(1), launcher);
  assert.equal(strip.canClose(launcher), true);
});

test('only an untitled, untouched, empty drawing is pristine', () => {
  const strip = new TabStrip();
  const empty = { version: 4 as const, json: { objects: [] }, background: 'paper', updatedAt: 0 };
  const cases: [string, Parameters<TabStrip['addCanvas']>[0], boolean, boolean][] = [
    ['active, empty canvas', {}, true, true],
    ['active, canvas has objects', {}, false, false],
    ['bound to a path', { path: '/a.quillary' }, true, false],
    ['changed', { revision: 1 }, true, false],
    ['stored empty snapshot', { doc: empty }, false, true],
    ['stored snapshot with objects', { doc: { ...empty, json: { objects: [{}] } } }, true, false],
    ['legacy snapshot with items', { doc: { ...empty, items: [{}] } as never }, true, false],
  ];
  for (const [name, fields, canvasEmpty, expected] of cases)
    assert.equal(isPristine(strip.addCanvas(fields), canvasEmpty), expected, name);
  assert.equal(isPristine(strip.ensureLauncher('Start'), true), false, 'launcher');
});

test('names: display, suggested save name, binding only for drawing files of version 4', () => {
  assert.equal(displayName('Plan.QUILLARY'), 'Plan');
  assert.equal(displayName('notes.json'), 'notes.json');
  assert.equal(suggestedName('notes.json'), 'notes.quillary');
  assert.equal(suggestedName('Old.sketchloom'), 'Old.quillary');
  assert.equal(suggestedName('Untitled'), 'Untitled.quillary');
  assert.equal(bindsToPath('/d/a.Sketchloom', { version: 4 }), true);
  assert.equal(bindsToPath('/d/a.quillary', { version: 2, items: [] }), false);
  assert.equal(bindsToPath('/d/a.json', { version: 4 }), false);
});

test('settings: local defaults, then received records with the tab limit clamped and themes normalised', () => {
  const storage = new Map([['studio-appearance', 'dark'], ['studio-language', 'de']]);
  const defaults = pageDefaults({ getItem: (key: string) => storage.get(key) ?? null });
  assert.equal(defaults.appearance, 'dark');
  assert.equal(defaults.chromeTheme, 'dark');
  assert.equal(defaults.language, 'de');
  assert.equal(defaults.maxOpenTabs, 20);
  const limit = (value: unknown) => normaliseSettings({ ...defaults, maxOpenTabs: value as number }).maxOpenTabs;
  assert.deepEqual([limit(0), limit(7), limit(500), limit('x'), limit(Number.NaN)], [1, 7, 100, 20, 20]);
  assert.equal(normaliseSettings({ ...defaults, chromeTheme: 'neon' }).chromeTheme, 'dark');
});
