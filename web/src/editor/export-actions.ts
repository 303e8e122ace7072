// The export actions of the page's action table: quick copies and downloads, and the export dialog.
import type { CanvasEngine } from '../engine/engine';
import { type DialogKind, openExportDialog } from '../export/dialog';
import { renderExportPdfSvg } from '../export/pdf';
import { exportPng } from '../export/quick';
import type { ExportScope } from '../export/region';

export interface ExportPage {
  documentName(): string;
  message(text: string): void;
  t(key: string): string;
}

/** Dialog actions: action name → kind and scope. */
const DIALOG_ACTIONS: Readonly<Record<string, [DialogKind, ExportScope]>> = {
  'export-selection-transparent-png': ['transparent-png', 'selection'],
  'export-selection-svg': ['svg', 'selection'],
  'export-selection-pdf': ['pdf', 'selection'],
  'export-all-transparent-png': ['transparent-png', 'all'],
  'export-all-4x-png': ['large-png', 'all'],
  'export-all-svg': ['svg', 'all'],
  'export-all-pdf': ['pdf', 'all'],
};

export function exportActions(engine: CanvasEngine, page: ExportPage): Record<string, () => void> {
  // Quick actions take everything when nothing is selected.
  const quickScope = (scope: ExportScope): ExportScope => (scope === 'selection' && !engine.canvas.getActiveObjects().length ? 'all' : scope);
  const quick = (scope: ExportScope, toClipboard: boolean) => () =>
    void exportPng({ render: (s) => engine.renderExportPng(quickScope(s)), message: page.message, t: page.t }, scope, toClipboard);
  const dialogPage = {
    ...page,
    renderPng: (scope: ExportScope, options: { scale: number; transparent: boolean }) => engine.renderExportPng(scope, options),
    renderSvg: (scope: ExportScope) => engine.renderExportSvg(scope),
    renderPdfSvg: (scope: ExportScope) => renderExportPdfSvg(engine.canvas, scope, engine.colourContext()),
  };
  const table: Record<string, () => void> = {
    'copy-selection-png': quick('selection', true),
    'copy-all-png': quick('all', true),
    'export-selection-png': quick('selection', false),
    'export-all-png': quick('all', false),
  };
  for (const [action, [kind, scope]] of Object.entries(DIALOG_ACTIONS)) table[action] = () => void openExportDialog(dialogPage, kind, scope);
  return table;
}
