/// <reference types="node" />
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { lookup, spellShortcut } from '../src/i18n';
import { TABLES } from '../src/i18n/tables';
import { searchCommands } from '../src/search/commands';
import { type SearchInput, relativeFolder, searchResults } from '../src/search/results';

const english = searchCommands((key) => lookup(TABLES, 'en', key, undefined, false), (keys) => spellShortcut(keys, false));
const labels = { activeTab: 'Current tab', openTab: 'Open tab' };
const roots = ['/home/ada/Work', '/home/ada/Work/clients', '/srv/shared'];

function search(input: Partial<SearchInput>) {
  return searchResults({ query: '', tabs: [], found: [], roots, commands: english, onDrawing: true, labels, ...input });
}

const tabs = [
  { id: 'tab-launcher', name: 'Start', path: null, active: false },
  { id: 'tab-1', name: 'Grid study', path: '/home/ada/Work/Grid study.quillary', active: true },
  { id: 'tab-2', name: 'Notes', path: '/home/ada/Work/notes.quillary', active: false },
];

describe('quick search results', () => {
  test('"grid" lists the matching tab, then the drawings found, then the Grid command — not Toggle rulers', () => {
    const found = ['/home/ada/Work/plans/grid-a.quillary', '/srv/shared/Grid b.sketchloom'];
    const results = search({ query: 'grid', tabs, found });
    assert.deepEqual(results.map((r) => [r.kind, r.title, r.subtitle]), [
      ['tab', 'Grid study', 'Current tab · /home/ada/Work/Grid study.quillary'],
      ['drawing', 'grid-a.quillary', 'Work/plans'],
      ['drawing', 'Grid b.sketchloom', 'shared'],
      ['command', 'Grid', 'Paper'],
    ]);
    assert.deepEqual(results.at(-1), { kind: 'command', action: 'paper-grid', title: 'Grid', subtitle: 'Paper' });
  });

  test('tabs are listed only with two or more, all of them for an empty query; commands need a query', () => {
    assert.deepEqual(search({ tabs: tabs.slice(1, 2) }), []);
    assert.deepEqual(search({ tabs }).map((r) => r.subtitle), ['Open tab', 'Current tab · /home/ada/Work/Grid study.quillary',
      'Open tab · /home/ada/Work/notes.quillary']);
    assert.ok(search({ query: 'notes', tabs }).every((r) => r.kind === 'tab' && r.title === 'Notes'));
  });

  test('commands match their title or subtitle in any case; drawing commands are left out away from a drawing', () => {
    const titles = (query: string, onDrawing = true) => search({ query, onDrawing }).map((r) => r.title);
    assert.deepEqual(titles('PAPER'), ['Dots', 'Grid', 'Pure']);
    assert.deepEqual(titles('brush'), ['Brush · Pen', 'Brush · Marker', 'Brush · Pencil', 'Brush · Wash', 'Brush · Ink']);
    assert.deepEqual(titles('shift+ctrl+r'), ['Toggle rulers']);
    assert.deepEqual(titles('tab'), ['New Tab', 'Close Tab', 'Close Other Tabs']);
    assert.deepEqual(titles('tab', false), ['New Tab', 'Close Tab', 'Close Other Tabs']);
    assert.deepEqual(titles('paper', false), []);
    assert.deepEqual(search({ query: 'pen · 3' }).map((r) => r.kind === 'command' && r.action), ['brush-pencil']);
  });
});

test('a drawing\'s folder is shown from the deepest root holding it', () => {
  const cases: [string, string][] = [
    ['/home/ada/Work/a.quillary', 'Work'],
    ['/home/ada/Work/x/y/a.quillary', 'Work/x/y'],
    ['/home/ada/Work/clients/acme/a.quillary', 'clients/acme'],
    ['/home/ada/Workshop/a.quillary', '/home/ada/Workshop'],
  ];
  for (const [path, folder] of cases) assert.equal(relativeFolder(path, roots), folder, path);
});
