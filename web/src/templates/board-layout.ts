// The six boards as plain pieces in scene units: sections with headings, task cards and notes,
// mirrored for right-to-left languages. Display-free; board-objects.ts turns pieces into objects.
import type { Token } from '../palette/tokens';
import type { BoardName } from './catalogue';

interface Section {
  bounds: [x: number, y: number, width: number, height: number];
  accent: Token;
  heading: string;
  cards?: string[];
  note?: string;
  /** A sketch section holds an inner frame to draw in, its note below it. */
  sketch?: boolean;
}

const BOARD_SECTIONS: Readonly<Record<BoardName, readonly Section[]>> = {
  kanban: [
    { bounds: [0, 66, 306, 408], accent: 'ocean', heading: 'board.todo', cards: ['board.interview', 'board.criteria'] },
    { bounds: [326, 66, 306, 408], accent: 'amber', heading: 'board.progress', cards: ['board.prototype'] },
    { bounds: [652, 66, 306, 408], accent: 'sage', heading: 'board.done', cards: ['board.goal'] },
  ],
  weekly: [
    { bounds: [0, 66, 958, 96], accent: 'ocean', heading: 'board.weeklyGoal', note: 'board.weeklyNote' },
    ...['monday', 'tuesday', 'wednesday', 'thursday', 'friday'].map((day, i): Section => (
      { bounds: [194 * i, 180, 182, 294], accent: 'sage', heading: `board.${day}`, cards: [`board.${day}Task`] })),
  ],
  priority: [
    { bounds: [0, 66, 469, 190], accent: 'rose', heading: 'board.urgent', cards: ['board.urgentTask'] },
    { bounds: [489, 66, 469, 190], accent: 'moss', heading: 'board.schedule', cards: ['board.scheduleTask'] },
    { bounds: [0, 276, 469, 190], accent: 'ochre', heading: 'board.delegate', cards: ['board.delegateTask'] },
    { bounds: [489, 276, 469, 190], accent: 'iris', heading: 'board.drop', cards: ['board.dropTask'] },
  ],
  meeting: [
    { bounds: [0, 66, 308, 250], accent: 'iris', heading: 'board.agenda', note: 'board.agendaNote' },
    { bounds: [328, 66, 630, 250], accent: 'ocean', heading: 'board.discussion', note: 'board.discussionNote' },
    { bounds: [0, 336, 958, 138], accent: 'sage', heading: 'board.actions', note: 'board.actionsNote' },
  ],
  retro: [
    { bounds: [0, 66, 306, 250], accent: 'sage', heading: 'board.keep', cards: ['board.keepTask'] },
    { bounds: [326, 66, 306, 250], accent: 'coral', heading: 'board.stop', cards: ['board.stopTask'] },
    { bounds: [652, 66, 306, 250], accent: 'ocean', heading: 'board.start', cards: ['board.startTask'] },
    { bounds: [0, 336, 958, 138], accent: 'amber', heading: 'board.experiment', note: 'board.experimentNote' },
  ],
  storyboard: [
    { bounds: [0, 66, 306, 322], accent: 'iris', heading: 'board.opening', note: 'board.openingNote', sketch: true },
    { bounds: [326, 66, 306, 322], accent: 'indigo', heading: 'board.action', note: 'board.actionNote', sketch: true },
    { bounds: [652, 66, 306, 322], accent: 'teal', heading: 'board.outcome', note: 'board.outcomeNote', sketch: true },
  ],
};

/** The right edge boards are anchored at when written right to left. */
export const BOARD_RIGHT = 958;

export type BoardPiece =
  | { kind: 'text'; text: string; x: number; y: number; size: number; token: Token; anchor: 'left' | 'right' }
  | { kind: 'frame'; x: number; y: number; width: number; height: number; token: Token }
  | { kind: 'note'; text: string; x: number; y: number; width: number; align: 'left' | 'right'; byGrapheme: boolean }
  | { kind: 'card'; text: string; x: number; y: number; width: number; height: number; token: Token };

export interface BoardText {
  t: (key: string) => string;
  rtl: boolean;
  /** Chinese and Japanese wrap between any two characters. */
  byGrapheme: boolean;
}

/** The pieces of a board under its title, in drawing order. */
export function boardPieces(board: BoardName, title: string, { t, rtl, byGrapheme }: BoardText): BoardPiece[] {
  const anchor = rtl ? 'right' : 'left';
  const pieces: BoardPiece[] = [{ kind: 'text', text: title, x: rtl ? BOARD_RIGHT : 0, y: 0, size: 32, token: 'ink', anchor }];
  for (const { bounds: [x, y, width, height], accent, heading, cards = [], note, sketch } of BOARD_SECTIONS[board]) {
    pieces.push({ kind: 'frame', x, y, width, height, token: accent });
    pieces.push({ kind: 'text', text: t(heading), x: rtl ? x + width - 16 : x + 16, y: y + 12, size: 20, token: accent, anchor });
    if (sketch) pieces.push({ kind: 'frame', x: x + 16, y: y + 54, width: width - 32, height: 174, token: accent });
    if (note) pieces.push({ kind: 'note', text: t(note), x: x + 16, y: y + (sketch ? 246 : 52), width: width - 32, align: anchor, byGrapheme });
    cards.forEach((card, i) =>
      pieces.push({ kind: 'card', text: t(card), x: x + 16, y: y + 54 + 76 * i, width: width - 32, height: 58, token: accent }));
  }
  return pieces;
}
