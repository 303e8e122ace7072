// The built-in templates: what each starts with, where it is listed and how it is found by name.
import type { PickerPaper } from '../palette/papers';

export const TEMPLATE_CATEGORIES = ['work', 'paper', 'flow', 'present', 'sample'] as const;
export type TemplateCategory = (typeof TEMPLATE_CATEGORIES)[number];

export const BOARDS = ['kanban', 'weekly', 'priority', 'meeting', 'retro', 'storyboard'] as const;
export type BoardName = (typeof BOARDS)[number];

export type TemplateContent =
  | { kind: 'empty' }
  | { kind: 'mindmap' }
  | { kind: 'approval' }
  | { kind: 'system' }
  | { kind: 'presentation'; title: 'template.architecture' | 'template.whiteboard' }
  | { kind: 'board'; board: BoardName }
  | { kind: 'coordinates' }
  | { kind: 'sample' };

export interface Template {
  id: string;
  category: TemplateCategory;
  quickStart: boolean;
  paper: PickerPaper;
  content: TemplateContent;
  titleKey: string;
  descKey: string;
}

/** "work-kanban" → "kanban", "blank-dots" → "blankDots". */
const keyName = (id: string): string => id.replace(/^work-/, '').replace(/-([a-z])/g, (_, c: string) => c.toUpperCase());

function template(id: string, category: TemplateCategory, quickStart: boolean, paper: PickerPaper, content: TemplateContent): Template {
  const titleKey = id === 'mindmap' ? 'mind.tool' : `launcher.tpl.${keyName(id)}`;
  const descKey = id === 'mindmap' ? 'mind.desc' : `${titleKey}Desc`;
  return { id, category, quickStart, paper, content, titleKey, descKey };
}

const board = (name: BoardName): TemplateContent => ({ kind: 'board', board: name });

export const TEMPLATES: readonly Template[] = [
  template('blank-dots', 'paper', true, 'paper', { kind: 'empty' }),
  template('mindmap', 'flow', true, 'paper', { kind: 'mindmap' }),
  template('flow-approval', 'flow', true, 'paper', { kind: 'approval' }),
  template('present-blueprint', 'present', true, 'blueprint', { kind: 'presentation', title: 'template.architecture' }),
  template('work-kanban', 'work', false, 'paper', board('kanban')),
  template('work-weekly', 'work', false, 'linen', board('weekly')),
  template('work-priority', 'work', false, 'white', board('priority')),
  template('work-meeting', 'work', false, 'paper', board('meeting')),
  template('work-retro', 'work', false, 'linen', board('retro')),
  template('work-storyboard', 'work', false, 'grid', board('storyboard')),
  template('flow-system', 'flow', false, 'engineering', { kind: 'system' }),
  template('blank-grid', 'paper', false, 'grid', { kind: 'empty' }),
  template('blank-watercolor', 'paper', false, 'watercolor', { kind: 'empty' }),
  template('present-slate', 'present', false, 'slate', { kind: 'presentation', title: 'template.whiteboard' }),
  template('math-grid', 'present', false, 'white', { kind: 'coordinates' }),
  template('sample-wave', 'sample', false, 'paper', { kind: 'sample' }),
];

export const QUICK_START = TEMPLATES.filter((entry) => entry.quickStart);

export const templateById = (id: string): Template | undefined => TEMPLATES.find((entry) => entry.id === id);

/** The pill keys, "All" first. */
export const CATEGORY_PILLS: ReadonlyArray<{ id: TemplateCategory | 'all'; key: string }> = [
  { id: 'all', key: 'launcher.catAll' },
  { id: 'work', key: 'launcher.catWork' },
  { id: 'paper', key: 'launcher.catPaper' },
  { id: 'flow', key: 'launcher.catFlow' },
  { id: 'present', key: 'launcher.catPresent' },
  { id: 'sample', key: 'launcher.catSample' },
];

/** Templates of a category whose title or description (in the language `t` speaks) contains the filter. */
export function findTemplates(t: (key: string) => string, category: TemplateCategory | 'all', filter: string): Template[] {
  const needle = filter.trim().toLocaleLowerCase();
  return TEMPLATES.filter((entry) => (category === 'all' || entry.category === category) &&
    (!needle || `${t(entry.titleKey)}\n${t(entry.descKey)}`.toLocaleLowerCase().includes(needle)));
}
