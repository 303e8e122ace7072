/// <reference types="node" />
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { RemovalConfirm } from '../src/workspace/removal';
import { currentProject, emptyKey, expandedKey, folderOpen, rowMarks, unionRoots, visibleEntries } from '../src/workspace/rules';

const projects = [
  { id: 'default', name: '我的工作区', roots: ['/a', '/b'] },
  { id: 'p2', name: 'Client', roots: ['/b', '/c'] },
];

test('the tree shows every project\'s roots once, in order; the current project is the wanted one or the first', () => {
  assert.deepEqual(unionRoots(projects), ['/a', '/b', '/c']);
  assert.equal(currentProject(projects, 'p2').id, 'p2');
  assert.equal(currentProject(projects, 'gone').id, 'default');
  assert.equal(currentProject([], null).id, 'default');
});

test('open state: roots open unless remembered closed, subfolders closed unless remembered open, a filter opens all', () => {
  const cases: [string | null, boolean, boolean, boolean][] = [
    // remembered, root, filtering → open
    [null, true, false, true],
    [null, false, false, false],
    ['no', true, false, false],
    ['yes', false, false, true],
    ['no', true, true, true],
    [null, false, true, true],
  ];
  for (const [remembered, root, filtering, open] of cases)
    assert.equal(folderOpen(remembered, root, filtering), open, JSON.stringify({ remembered, root, filtering }));
  assert.equal(expandedKey('p2', '/b/sub'), 'expanded:p2:/b/sub');
});

test('a filter keeps the folders and the drawings whose name (without extension) contains it', () => {
  const entries = [
    { path: '/a/Sub', name: 'Sub', folder: true },
    { path: '/a/Plan.quillary', name: 'Plan.quillary', folder: false },
    { path: '/a/notes.sketchloom', name: 'notes.sketchloom', folder: false },
    { path: '/a/quill.json', name: 'quill.json', folder: false },
  ];
  const names = (filter: string) => {
    const { folders, drawings } = visibleEntries(entries, filter);
    return [...folders, ...drawings].map((e) => e.name);
  };
  assert.deepEqual(names(''), ['Sub', 'Plan.quillary', 'notes.sketchloom', 'quill.json']);
  assert.deepEqual(names('PLAN'), ['Sub', 'Plan.quillary']);
  assert.deepEqual(names('quill'), ['Sub', 'quill.json'], 'the extension is not part of the name');
  assert.deepEqual(names('sub'), ['Sub'], 'folders are not filtered, and no drawing matches');
  assert.equal(emptyKey(''), 'tree.emptyFolder');
  assert.equal(emptyKey(' x '), 'tree.noMatch');
});

test('rows of drawings open in tabs carry a dot, a dirty dot and the active mark', () => {
  const tabs = [{ path: '/a/x.quillary', dirty: true, active: false }, { path: '/a/y.quillary', dirty: false, active: true }, { path: null, dirty: true, active: false }];
  assert.deepEqual(rowMarks('/a/x.quillary', tabs), { open: true, dirty: true, active: false });
  assert.deepEqual(rowMarks('/a/y.quillary', tabs), { open: true, dirty: false, active: true });
  assert.deepEqual(rowMarks('/a/z.quillary', tabs), { open: false, dirty: false, active: false });
});

test('removing a root needs a second click within 3000 ms; a late click starts over; another root disarms', () => {
  let now = 0;
  const removal = new RemovalConfirm(() => now);
  assert.equal(removal.click('/a'), false);
  now = 2999;
  assert.equal(removal.click('/a'), true);
  assert.equal(removal.isArmed('/a'), false, 'confirmed: nothing stays armed');
  now = 10_000;
  assert.equal(removal.click('/a'), false);
  now = 13_000;
  assert.equal(removal.isArmed('/a'), false);
  assert.equal(removal.click('/a'), false, 'after 3 s the first click is forgotten');
  assert.equal(removal.click('/b'), false);
  assert.equal(removal.click('/a'), false, 'arming another root disarmed this one');
});
