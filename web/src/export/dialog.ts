// The export dialog: a preview of what will be written, its size, and the button that hands the
// file to the native writer. It stays open when the save dialog is cancelled and shows errors in
// its own status line.
import { invoke } from '../native';
import { blobBase64, pngBlob, raster } from './encode';
import type { ExportScope } from './region';

export type DialogKind = 'transparent-png' | 'large-png' | 'svg' | 'pdf';

export interface DialogPage {
  renderPng(scope: ExportScope, options: { scale: number; transparent: boolean }): HTMLCanvasElement | null;
  renderSvg(scope: ExportScope): string | null;
  renderPdfSvg(scope: ExportScope): string | null;
  /** The document name as the page holds it. */
  documentName(): string;
  message(text: string): void;
  t(key: string): string;
}

const PREVIEW_EDGE = 900;

/** The drawing name without a drawing extension, as the native writer suggests it. */
export const exportName = (name: string): string => name.replace(/\.(quillary|sketchloom|json)$/i, '');

function preview(png: HTMLCanvasElement): string {
  const k = Math.min(1, PREVIEW_EDGE / Math.max(png.width, png.height));
  if (k === 1) return png.toDataURL('image/png');
  const small = raster(Math.max(1, Math.round(png.width * k)), Math.max(1, Math.round(png.height * k)));
  small.ctx.drawImage(png, 0, 0, small.canvas.width, small.canvas.height);
  return small.canvas.toDataURL('image/png');
}

async function payload(page: DialogPage, kind: DialogKind, scope: ExportScope, png: HTMLCanvasElement): Promise<string | null> {
  if (kind === 'svg') return page.renderSvg(scope);
  if (kind === 'pdf') return page.renderPdfSvg(scope);
  return blobBase64(await pngBlob(png));
}

const icon = '<svg viewBox="0 0 24 24"><path d="M12 4v11M7.5 10.5 12 15l4.5-4.5M5 19h14"/></svg>';

/** An export being prepared (its PNG encoding): a second action meanwhile opens no second dialog. */
let preparing = false;

export async function openExportDialog(page: DialogPage, kind: DialogKind, scope: ExportScope): Promise<void> {
  const dialog = document.getElementById('export-dialog') as HTMLDialogElement | null;
  if (!dialog || dialog.open || preparing) return;
  preparing = true;
  try {
    await showExportDialog(dialog, page, kind, scope);
  } finally {
    preparing = false;
  }
}

async function showExportDialog(dialog: HTMLDialogElement, page: DialogPage, kind: DialogKind, scope: ExportScope): Promise<void> {
  const { t } = page;
  const png = page.renderPng(scope, { scale: kind === 'large-png' ? 4 : 2, transparent: kind === 'transparent-png' || kind === 'svg' });
  if (!png) {
    page.message(t('export.empty'));
    return;
  }
  let data: string | null;
  try {
    data = await payload(page, kind, scope, png);
  } catch (error) {
    page.message(error instanceof Error && error.message === 'PNG encoding failed' ? t('export.encodeFailed') : String(error));
    return;
  }
  if (data === null) {
    page.message(t('export.empty'));
    return;
  }
  const size = kind === 'svg' ? 'SVG' : kind === 'pdf' ? 'PDF' : `${png.width} × ${png.height} px`;
  const detail = [page.documentName(), t(scope === 'all' ? 'export.all' : 'export.selection'), size].join(' · ');
  dialog.replaceChildren();
  dialog.insertAdjacentHTML('beforeend', `
    <div class="export-head">
      <div class="dialog-icon" aria-hidden="true">${icon}</div>
      <div class="export-titles"><h2 id="export-title"></h2><p class="export-detail"></p></div>
      <button type="button" class="icon-button small export-close"><svg viewBox="0 0 24 24"><path d="M7 7l10 10M17 7 7 17"/></svg></button>
    </div>
    <div class="export-preview"><img alt=""></div>
    <div class="dialog-buttons"><span class="export-status" role="status"></span><span class="dialog-spacer"></span>
      <button type="button" class="button primary export-save"></button></div>`);
  const part = <T extends HTMLElement>(selector: string) => dialog.querySelector(selector) as T;
  dialog.setAttribute('aria-labelledby', 'export-title');
  part('#export-title').textContent = t(`export.${kind}`);
  part('.export-detail').textContent = detail;
  part<HTMLImageElement>('.export-preview img').src = preview(png);
  const close = part<HTMLButtonElement>('.export-close');
  close.title = t('ui.close');
  close.setAttribute('aria-label', t('ui.close'));
  const save = part<HTMLButtonElement>('.export-save');
  save.textContent = t('export.save');
  const status = part('.export-status');

  let running = false;
  const finish = () => !running && dialog.close();
  close.addEventListener('click', finish);
  // The dialog element outlives this export: its listeners (and the data they hold) go when it closes.
  const listeners = new AbortController();
  const { signal } = listeners;
  dialog.addEventListener('close', () => listeners.abort(), { signal });
  dialog.addEventListener('click', (event) => event.target === dialog && finish(), { signal });
  dialog.addEventListener('cancel', (event) => {
    event.preventDefault();
    finish();
  }, { signal });
  save.addEventListener('click', async () => {
    running = true;
    save.disabled = close.disabled = true;
    status.textContent = '';
    try {
      const written = await invoke<boolean>('save_export', { kind, name: exportName(page.documentName()), data });
      running = false;
      if (written) dialog.close();
    } catch (error) {
      status.textContent = typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
    } finally {
      running = false;
      save.disabled = close.disabled = false;
    }
  });
  dialog.showModal();
  save.focus();
}
