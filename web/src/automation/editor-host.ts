// The tool executor's host on the editor page: the engine for the canvas, the documents for file
// actions (queued behind the user's own), and whatever diagram and show controls the page has.
import type { CanvasEngine } from '../engine/engine';
import { normaliseIdentities } from '../engine/document';
import { t } from '../ui/i18n';
import type { Documents } from '../documents/lifecycle';
import type { SerialQueue } from '../documents/queue';
import { type Saved, recordSaved, saveTab } from '../documents/saving';
import { renderStatus } from '../ui/status';
import { invoke } from '../native';
import { type AutomationHost, type DiagramOps, NO_FILE_YET, type ShowOps } from './host';

export interface EditorParts {
  engine: CanvasEngine;
  docs: Documents;
  queue: SerialQueue;
  diagram?: () => DiagramOps | null;
  show?: () => ShowOps | null;
  frame?: () => Promise<string | null>;
}

export function editorHost({ engine, docs, queue, diagram, show, frame }: EditorParts): AutomationHost {
  const canvas = engine.canvas;
  const activeCanvasTab = () => {
    const tab = docs.active;
    if (!tab || tab.kind !== 'canvas') throw new Error('当前没有打开的画稿');
    return tab;
  };
  return {
    canvas,
    ensureIds: () => normaliseIdentities(canvas.getObjects()),
    beginEdit: () => engine.beginEdit(),
    commit: () => engine.commit(),
    undo: () => engine.undo(),
    redo: () => engine.redo(),
    clearCanvas() {
      engine.beginEdit();
      canvas.discardActiveObject();
      canvas.remove(...canvas.getObjects());
      engine.commit();
    },
    get background() {
      return engine.background;
    },
    setBackground: (paper) => engine.setBackground(paper),
    viewTransform: () => engine.viewTransform(),
    setViewTransform: (view) => engine.setViewTransform(view),
    fitDrawing: () => engine.fit(),
    refreshStatus: () => renderStatus(),
    currentStyle() {
      const style = engine.tools.tools.style;
      return { colour: style.colour, width: style.width, fontSize: style.text.fontSize, fontFamily: style.text.fontFamily };
    },
    documentInfo() {
      const tab = docs.active;
      if (!tab || tab.kind !== 'canvas') return { name: t('doc.untitled'), path: null };
      return { name: tab.name, path: tab.path ?? null };
    },
    newDocument: () => queue.wait(() => docs.newDrawing()),
    openDocument: (path) =>
      queue.wait(async () => {
        const tab = await docs.open(path);
        return tab !== undefined && tab === docs.active;
      }),
    saveDocument: () =>
      queue.wait(async () => {
        const tab = activeCanvasTab();
        if (!tab.path) throw new Error(NO_FILE_YET);
        if (!(await saveTab(docs, tab, 'explicit')) || !tab.path) throw new Error('画稿未保存');
        return tab.path;
      }),
    saveDocumentTo: (path) =>
      queue.wait(async () => {
        const tab = activeCanvasTab();
        docs.cancelAutoSave(tab);
        const snapshot = engine.snapshot();
        const documentId = path === tab.path ? tab.documentId : crypto.randomUUID();
        const revision = tab.revision;
        const text = JSON.stringify({ ...snapshot, documentId });
        const saved = await invoke<Saved>('save_file_to_path', { path, text });
        const canvasText = () => JSON.stringify(snapshot.json);
        await recordSaved(docs, tab, saved, { documentId, revision, background: snapshot.background, text, canvasText }, true);
        return saved.path;
      }),
    displays: () => invoke<unknown[]>('displays'),
    frame: () => frame?.() ?? Promise.resolve(null),
    get diagram() {
      return diagram?.() ?? null;
    },
    get show() {
      return show?.() ?? null;
    },
  };
}
