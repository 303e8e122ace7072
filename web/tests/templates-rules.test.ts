/// <reference types="node" />
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { LANGUAGES } from '../src/i18n/languages';
import { lookup } from '../src/i18n/lookup';
import { TABLES } from '../src/i18n/tables';
import { BOARD_RIGHT, boardPieces } from '../src/templates/board-layout';
import { BOARDS, QUICK_START, TEMPLATES, findTemplates } from '../src/templates/catalogue';

const speak = (language: (typeof LANGUAGES)[number]) => (key: string) => lookup(TABLES, language, key, undefined, false);

test('sixteen templates, four quick starts, and every title and description is translated in every language', () => {
  assert.equal(TEMPLATES.length, 16);
  assert.deepEqual(QUICK_START.map((entry) => entry.id), ['blank-dots', 'mindmap', 'flow-approval', 'present-blueprint']);
  assert.equal(TEMPLATES.find((entry) => entry.id === 'work-kanban')?.titleKey, 'launcher.tpl.kanban');
  assert.equal(TEMPLATES.find((entry) => entry.id === 'blank-watercolor')?.titleKey, 'launcher.tpl.blankWatercolor');
  for (const language of LANGUAGES) {
    for (const entry of TEMPLATES) {
      for (const key of [entry.titleKey, entry.descKey]) assert.ok(TABLES[language][key as keyof (typeof TABLES)['en']], `${language} ${key}`);
    }
  }
});

test('the filter "plan" finds the weekly planner only where its title or description says so', () => {
  const expected: Record<string, string[]> = {
    en: ['work-weekly'],
    de: ['work-weekly'],
    fr: ['present-blueprint', 'work-weekly'],
    es: ['present-blueprint', 'work-weekly'],
    it: [],
    zh: [],
    ja: [],
    ko: [],
    ru: [],
    ar: [],
  };
  for (const language of LANGUAGES) {
    const found = findTemplates(speak(language), 'all', 'plan').map((entry) => entry.id);
    assert.deepEqual(found, expected[language], language);
  }
  assert.deepEqual(findTemplates(speak('en'), 'flow', 'PLAN'), [], 'the category narrows the search');
  assert.deepEqual(findTemplates(speak('en'), 'paper', '').map((entry) => entry.id), ['blank-dots', 'blank-grid', 'blank-watercolor']);
});

test('boards mirror for right-to-left: texts anchored right within each section, the title at the right edge', () => {
  const t = speak('en');
  for (const board of BOARDS) {
    const ltr = boardPieces(board, 'Title', { t, rtl: false, byGrapheme: false });
    const rtl = boardPieces(board, 'Title', { t, rtl: true, byGrapheme: false });
    assert.deepEqual(rtl.map((p) => p.kind), ltr.map((p) => p.kind));
    const title = rtl[0];
    assert.ok(title?.kind === 'text' && title.x === BOARD_RIGHT && title.anchor === 'right');
    for (const piece of ltr) {
      // Nothing reaches past the right edge the RTL title is anchored at.
      const right = 'width' in piece ? piece.x + piece.width : piece.x;
      assert.ok(right <= BOARD_RIGHT, `${board} ${JSON.stringify(piece)}`);
    }
  }
  const kanban = boardPieces('kanban', 'Task Kanban', { t, rtl: true, byGrapheme: false });
  assert.deepEqual(kanban.filter((p) => p.kind === 'text').map((p) => p.kind === 'text' && [p.text, p.x, p.anchor]),
    [['Task Kanban', 958, 'right'], ['To do', 290, 'right'], ['In progress', 616, 'right'], ['Done', 942, 'right']]);
  assert.deepEqual(kanban.filter((p) => p.kind === 'card').map((p) => p.kind === 'card' && [p.text, p.x, p.y, p.width, p.height]),
    [['Sort interview notes', 16, 120, 274, 58], ['Draft acceptance criteria', 16, 196, 274, 58], ['Build the first prototype', 342, 120, 274, 58], ['Agree on the weekly goal', 668, 120, 274, 58]]);
});
