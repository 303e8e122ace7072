// The canvas engine: the single controller over the drawing canvas that the page shell and the
// drawing tools build on. It owns loading and snapshotting documents, the view transform, the
// paper, the undo history, and reports every committed change (edit, paper, view) to its listener.
import type { TMat2D } from 'fabric';
import { type MountedTools, type ToolElements, mountTools } from '../tools/mount';
import type { ToolName } from '../tools/tool-keys';
import type { View } from '../tools/view-math';
import { type Envelope, type Viewport, canvasJson, envelopeFields, loadDocument, normaliseIdentities, snapshot } from './document';
import { applyLivePalette } from '../palette/live';
import type { ColourContext } from '../palette';
import { currentAppearance } from '../palette/themes';
import { editingText } from '../tools/focus';
import { History } from './history';
import { PaperLayer } from './paper-layer';
import { type DocumentText, SavedText } from './saved-text';
import { SceneCanvas } from './scene-canvas';

export type ChangeReason = 'edit' | 'paper' | 'view';

/** What the page gives the tools: its elements, message line, translations and dialog state. */
export interface ToolPage {
  elements: Omit<ToolElements, 'area'>;
  message(text: string): void;
  t(key: string): string;
  defaultWidth?: number;
  dialogOpen?: () => boolean;
}

export class CanvasEngine {
  readonly canvas: SceneCanvas;
  private paper = 'paper';
  private restoring = 0;
  private changeListener: (reason: ChangeReason) => void = () => {};
  private readonly history = new History();
  private readonly savedText = new SavedText();
  readonly tools: MountedTools;
  private readonly message: (text: string) => void;

  constructor(
    element: HTMLCanvasElement,
    private readonly container: HTMLElement,
    page: ToolPage,
  ) {
    const paperLayer = document.createElement('canvas');
    paperLayer.className = 'paper-layer';
    container.prepend(paperLayer);
    new PaperLayer(paperLayer, container);
    this.canvas = new SceneCanvas(element, { preserveObjectStacking: true, selection: true, enableRetinaScaling: true });
    new ResizeObserver(() => this.resize()).observe(container);
    this.resize();
    this.message = page.message;
    this.canvas.on('before:transform', () => this.beginEdit());
    this.canvas.on('text:editing:entered', () => this.beginEdit());
    this.canvas.on('object:modified', () => this.commit());
    this.tools = mountTools(
      {
        canvas: this.canvas,
        beginEdit: () => this.beginEdit(),
        commit: () => this.commit(),
        viewChanged: () => this.commit('view'),
        devicePixelRatio: () => devicePixelRatio || 1,
        message: page.message,
        t: page.t,
      },
      { area: container, ...page.elements },
      { defaultWidth: page.defaultWidth, dialogOpen: page.dialogOpen },
    );
    this.setTool('pen');
    new MutationObserver(() => this.reapplySmartColors()).observe(document.documentElement, {
      attributes: true,
      attributeFilter: ['data-appearance'],
    });
  }

  /** The paper and appearance that token colours are chosen for. */
  colourContext(): ColourContext {
    return { appearance: currentAppearance(), paper: this.paper };
  }

  /** Re-colours every object that follows a token, and the current colour, for the current context. */
  reapplySmartColors(): void {
    const context = this.colourContext();
    for (const object of this.canvas.getObjects()) applyLivePalette(object, context);
    this.tools.tools.followPalette(context);
    this.canvas.requestRenderAll();
    window.dispatchEvent(new CustomEvent('sketchloom:palette', { detail: context }));
  }

  /** The page's listener for committed changes; never called while a document is being restored. */
  onChange(listener: (reason: ChangeReason) => void): void {
    this.changeListener = listener;
  }

  get isRestoring(): boolean {
    return this.restoring > 0;
  }

  /** Takes the undo snapshot before an edit changes the canvas. */
  beginEdit(): void {
    if (!this.restoring) this.history.record(this.historyState());
  }

  /** Goes back one edit; nothing happens while a restore is in progress. */
  undo(): Promise<void> {
    return this.travel((current) => this.history.undo(current));
  }

  redo(): Promise<void> {
    return this.travel((current) => this.history.redo(current));
  }

  /** Whether a text on the canvas is being edited (editing keys then belong to the text). */
  get editingText(): boolean {
    return editingText(this.canvas);
  }

  /** Ends an edit: identities normalised, the change reported. */
  commit(reason: ChangeReason = 'edit'): void {
    if (reason === 'edit') normaliseIdentities(this.canvas.getObjects());
    // A view change has already asked for its frame; asking again would count as a new picture.
    if (reason !== 'view') this.canvas.requestRenderAll();
    if (!this.restoring) this.changeListener(reason);
  }

  setTool(tool: ToolName): void {
    this.tools.tools.switchTool(tool);
  }

  setStrokeWidth(width: number): void {
    this.tools.tools.setWidth(width);
  }

  isEmpty(): boolean {
    return this.canvas.getObjects().length === 0;
  }

  get background(): string {
    return this.paper;
  }

  /** Replaces the canvas content with a document; refuses a partial result and keeps the old content. */
  async load(document: unknown, view?: TMat2D | null): Promise<Envelope['background']> {
    const result = await loadDocument(document);
    if (result.partial) throw 'Incomplete drawing';
    this.restoring += 1;
    try {
      this.replaceContent(result);
      this.history.clear();
      this.setBackground(result.background, false);
      const v = result.viewport;
      this.setViewTransform(view ?? (v ? [v.zoom, 0, 0, v.zoom, v.x, v.y] : [1, 0, 0, 1, 0, 0]), false);
      this.canvas.requestRenderAll();
    } finally {
      this.restoring -= 1;
    }
    return result.background;
  }

  private replaceContent(result: Awaited<ReturnType<typeof loadDocument>>): void {
    this.tools.tools.restoring = true;
    try {
      this.canvas.discardActiveObject();
      this.canvas.clear();
      this.canvas.set(result.extras);
      for (const object of result.objects) this.canvas.add(object);
      normaliseIdentities(this.canvas.getObjects());
    } finally {
      this.tools.tools.restoring = false;
    }
  }

  private historyState(): string {
    return this.documentText().text;
  }

  /** Loads a history state in restoring mode (the paper and the view stay as they are), then commits. */
  private async travel(take: (current: string) => string | null): Promise<void> {
    if (this.restoring) return;
    const state = take(this.historyState());
    if (state === null) return;
    this.restoring += 1;
    try {
      const result = await loadDocument(JSON.parse(state));
      if (result.partial) throw 'Incomplete drawing';
      this.replaceContent(result);
      this.reapplySmartColors();
    } catch (error) {
      this.message(error instanceof Error ? error.message : String(error));
      return;
    } finally {
      this.restoring -= 1;
    }
    this.tools.tools.syncMagnets();
    this.commit();
  }

  /** An empty untitled document on the given paper. */
  clear(background: string): void {
    this.restoring += 1;
    try {
      this.canvas.discardActiveObject();
      this.canvas.clear();
      this.history.clear();
      this.setBackground(background, false);
      this.setViewTransform([1, 0, 0, 1, 0, 0], false);
    } finally {
      this.restoring -= 1;
    }
  }

  snapshot(): Envelope {
    return snapshot(this.canvas, this.paper);
  }

  /**
   * The compact text of the drawing as a file holds it, with its document id. While the picture
   * is unchanged (a pan or zoom since the last text) the objects are not serialised again;
   * `fresh` serialises them regardless.
   */
  documentText(documentId?: string, fresh = false): DocumentText {
    if (fresh) this.savedText.drop();
    const fields = envelopeFields(this.canvas, this.paper);
    return this.savedText.document(this.canvas.pictureVersion, () => canvasJson(this.canvas), fields, documentId);
  }

  setBackground(paper: string, report = true): void {
    this.paper = paper;
    this.container.dataset.bg = paper;
    window.dispatchEvent(new CustomEvent('sketchloom:background', { detail: paper }));
    this.reapplySmartColors();
    if (report) this.commit('paper');
  }

  viewTransform(): TMat2D {
    return [...this.canvas.viewportTransform] as TMat2D;
  }

  viewport(): Viewport {
    const vt = this.canvas.viewportTransform;
    return { zoom: vt[0], x: vt[4], y: vt[5] };
  }

  setViewTransform(vt: TMat2D, report = true): void {
    this.tools.view.show(vt as View);
    if (report) this.commit('view');
  }

  zoomIn(): void {
    this.tools.view.zoomIn();
  }

  zoomOut(): void {
    this.tools.view.zoomOut();
  }

  resetZoom(): void {
    this.tools.view.resetZoom();
  }

  /** Fits every object into the window; an empty drawing returns to the origin. */
  fit(report = true): void {
    if (report) this.tools.view.fitContent();
    else {
      this.restoring += 1;
      try {
        this.tools.view.fitContent();
      } finally {
        this.restoring -= 1;
      }
    }
  }

  /** Inserts a dropped image (a data URL) centred at a point given in window coordinates. */
  insertImage(dataUrl: string, clientX: number, clientY: number): Promise<unknown> {
    const rect = this.canvas.upperCanvasEl.getBoundingClientRect();
    return this.tools.tools.pasteImage(blobOf(dataUrl), { x: clientX - rect.left, y: clientY - rect.top });
  }

  private resize(): void {
    const { clientWidth: width, clientHeight: height } = this.container;
    if (width && height) this.canvas.setDimensions({ width, height });
  }
}

/** A data URL's bytes (the page may not fetch data URLs). */
function blobOf(dataUrl: string): Blob {
  const comma = dataUrl.indexOf(',');
  const header = dataUrl.slice(5, comma);
  const type = header.split(';')[0] ?? '';
  const body = dataUrl.slice(comma + 1);
  if (!header.endsWith(';base64')) return new Blob([decodeURIComponent(body)], { type });
  const binary = atob(body);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type });
}

export type { Envelope, Viewport } from './document';
