// The canvas engine: the single controller over the drawing canvas that the page shell and the
// drawing tools build on. It owns loading and snapshotting documents, the view transform, the
// paper, the undo history, and reports every committed change (edit, paper, view) to its listener.
import type { TMat2D } from 'fabric';
import type { MountedTools } from '../tools/mount';
import type { ToolName } from '../tools/tool-keys';
import type { View } from '../tools/view-math';
import { type CanvasExtras, type Envelope, type Viewport, loadDocument, normaliseIdentities, snapshot } from './document';
import { applyLivePalette } from '../palette/live';
import type { ColourContext } from '../palette';
import { currentAppearance } from '../palette/themes';
import { editingText } from '../tools/focus';
import type { Flow } from '../flow/flow';
import { AudienceSource } from './audience-source';
import { PaperLayer } from './paper-layer';
import type { Selection } from '../selection/selection';
import type { Styling } from '../styling/styling';
import { type ToolPage, mountParts } from './parts';
import type { DocumentText } from './saved-text';
import { type CanvasPieces, joinPieces } from './canvas-text';
import { DrawingText } from './drawing-text';
import { SceneCanvas } from './scene-canvas';
import { grow } from './scene-index';
import { EDGE } from './tile-layer';
import { UndoSteps } from './undo-steps';
import { DocumentTurns } from './document-turns';
import { audienceFrame } from '../export/frame';
import type { ExportScope } from '../export/region';
import { type PngOptions, renderExportPng, renderExportSvg } from '../export/render';
import { shownThumbnail, thumbnail } from '../export/thumbnail';
import { blobOf } from '../export/encode';

export type ChangeReason = 'edit' | 'paper' | 'view';

export class CanvasEngine {
  readonly canvas: SceneCanvas;
  private paper = 'paper';
  private restoring = 0;
  private changeListener: (reason: ChangeReason) => void = () => {};
  private readonly commitListeners: Array<() => void> = [];
  private readonly toolListeners: Array<() => void> = [];
  private readonly steps = new UndoSteps({
    state: () => this.text.historyState(),
    restoring: () => this.restoring > 0,
    endNudges: () => this.selection.nudges.end(),
  });
  readonly tools: MountedTools;
  readonly selection: Selection;
  readonly styling: Styling;
  readonly flow: Flow;
  /** What a running show reads of the canvas. */
  readonly audience: AudienceSource;
  private readonly message: (text: string) => void;
  private readonly t: (key: string) => string;
  private readonly turns = new DocumentTurns((text) => this.message(text), () => this.t('engine.additionDropped'));
  private overlay: HTMLCanvasElement | null = null;
  private readonly text: DrawingText;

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
    this.text = new DrawingText(this.canvas);
    new ResizeObserver(() => this.resize()).observe(container);
    this.resize();
    this.message = page.message;
    this.t = page.t;
    this.steps.follow(this.canvas, () => this.editingText);
    this.canvas.on('object:modified', () => this.commit());
    this.audience = new AudienceSource(this.canvas, () => this.paper);
    ({ tools: this.tools, flow: this.flow, selection: this.selection, styling: this.styling } = mountParts({
      canvas: this.canvas,
      container,
      page,
      beginEdit: () => this.beginEdit(),
      holdEdit: () => this.holdEdit(),
      commit: (reason) => this.commit(reason),
      colourContext: () => this.colourContext(),
      restoring: () => this.restoring > 0,
      later: (work, land) => this.later(work, land),
      toolChanged: () => {
        for (const listener of this.toolListeners) listener();
      },
    }));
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

  /** Takes the undo step before an edit changes the canvas. */
  beginEdit(): void {
    this.steps.begin();
  }

  /** Takes the undo step of an edit that may still be called off (see UndoSteps.hold). */
  holdEdit(): () => void {
    return this.steps.hold();
  }

  /** Goes back one edit; nothing happens while a restore is in progress. Resolves whether it went back. */
  undo(): Promise<boolean> {
    return this.travel('undo');
  }

  redo(): Promise<boolean> {
    return this.travel('redo');
  }

  /** Whether a text on the canvas is being edited (editing keys then belong to the text). */
  get editingText(): boolean {
    return editingText(this.canvas);
  }

  /** Told after every committed edit, restores included (panels that show the content follow it). */
  onCommit(listener: () => void): void {
    this.commitListeners.push(listener);
  }

  /** Told after every change of tool. */
  onToolChange(listener: () => void): void {
    this.toolListeners.push(listener);
  }

  /** Ends an edit: identities normalised, connectors re-routed, labels in line, the change reported. */
  commit(reason: ChangeReason = 'edit'): void {
    if (reason === 'edit' && !this.restoring) this.steps.edited();
    if (reason === 'edit') {
      normaliseIdentities(this.canvas.getObjects());
      this.flow.afterCommit();
      this.audience.touch();
    }
    // A view change has already asked for its frame; asking again would count as a new picture.
    if (reason !== 'view') this.canvas.requestRenderAll();
    if (reason === 'edit') for (const listener of this.commitListeners) listener();
    if (!this.restoring) this.changeListener(reason);
    if (reason !== 'view') this.prepareTextSoon();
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

  /** See EngineHost.later. */
  later<T>(work: Promise<T>, land: (value: T) => void): Promise<void> {
    return this.turns.later(work, land);
  }

  /** Ends a stroke in progress and resolves once every addition begun so far has landed in its drawing. */
  async settled(): Promise<void> {
    this.tools.tools.finishGesture();
    await this.turns.landed();
  }

  /** The canvas is about to hold another document: a gesture in progress belongs to the old one. */
  private nextDocument(): void {
    this.turns.next();
    this.tools.tools.cancelGesture();
  }

  /**
   * Replaces the canvas content with a document; refuses a partial result and keeps the old content.
   * An `owned` document (parsed for this load alone) has its records used rather than copied.
   */
  async load(document: unknown, view?: TMat2D | null, owned = false): Promise<Envelope['background']> {
    const result = await loadDocument(document, { owned });
    if (result.partial) throw 'Incomplete drawing';
    this.nextDocument();
    this.restoring += 1;
    try {
      this.replaceContent(result);
      this.steps.clear();
      this.setBackground(result.background, false);
      const v = result.viewport;
      this.setViewTransform(view ?? (v ? [v.zoom, 0, 0, v.zoom, v.x, v.y] : [1, 0, 0, 1, 0, 0]), false);
      this.canvas.requestRenderAll();
    } finally {
      this.restoring -= 1;
    }
    this.prepareTextSoon();
    return result.background;
  }

  private replaceContent(result: Awaited<ReturnType<typeof loadDocument>>): void {
    this.steps.disarm();
    this.tools.tools.restoring = true;
    try {
      this.canvas.discardActiveObject();
      this.canvas.clear();
      this.canvas.set({ ...NO_EXTRAS, ...result.extras });
      for (const object of result.objects) this.canvas.add(object);
      normaliseIdentities(this.canvas.getObjects());
      this.flow.afterCommit();
    } finally {
      this.tools.tools.restoring = false;
    }
  }

  /**
   * Goes one step back or forward. The state is decoded first and lands only if nothing happened
   * meanwhile: another document loaded or an edit made ends the step, which then changes nothing
   * (the history included). Resolves whether the step was taken.
   */
  private async travel(direction: 'undo' | 'redo'): Promise<boolean> {
    if (this.restoring) return false;
    const here = this.turns.mark();
    const decode = async (state: CanvasPieces) => {
      try {
        const result = await loadDocument({ version: 4, json: joinPieces(state) });
        if (result.partial) throw 'Incomplete drawing';
        return result;
      } catch (error) {
        this.message(error instanceof Error ? error.message : String(error));
        return null;
      }
    };
    const sameDocument = () => {
      if (here()) return true;
      this.message(this.t('engine.stepDropped'));
      return false;
    };
    const landed = await this.steps.travel(direction, decode, sameDocument, (result) => {
      this.restoring += 1;
      try {
        this.replaceContent(result);
        this.reapplySmartColors();
      } finally {
        this.restoring -= 1;
      }
    });
    if (!landed) return false;
    this.tools.tools.syncMagnets();
    this.commit();
    return true;
  }

  /** An empty untitled document on the given paper. */
  clear(background: string): void {
    this.nextDocument();
    this.restoring += 1;
    try {
      this.canvas.discardActiveObject();
      this.canvas.clear();
      this.canvas.set(NO_EXTRAS);
      this.steps.clear();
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
    return this.text.document(this.paper, documentId, fresh);
  }

  /**
   * Writes the drawing's text between frames, so that the next save or undo step finds it ready
   * instead of serialising every object at once; resolves when done or given up for a newer picture.
   */
  prepareText(): Promise<void> {
    return this.text.prepare();
  }

  /** Starts writing the text once the current task (an edit's last steps) is over. */
  private prepareTextSoon(): void {
    window.setTimeout(() => void this.prepareText(), 0);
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

  /** The export region as a raster (paper underneath unless transparent); null when there is nothing to export. */
  renderExportPng(scope: ExportScope, options?: PngOptions): HTMLCanvasElement | null {
    return renderExportPng(this.canvas, scope, this.colourContext(), options);
  }

  renderExportSvg(scope: ExportScope): string | null {
    return renderExportSvg(this.canvas, scope);
  }

  /** A thumbnail data URL of the current view, or null. */
  thumbnail(): string | null {
    return thumbnail(this.canvas, new Set(this.canvas.objectsIn(grow(this.canvas.viewBox(), EDGE / this.canvas.getZoom()))));
  }

  /** The same thumbnail from the picture on screen, without drawing the objects again. */
  shownThumbnail(): string | null {
    return shownThumbnail(this.canvas);
  }

  /** The presenter tools' overlay that frames include; null removes it. */
  setOverlayCanvas(overlay: HTMLCanvasElement | null): void {
    this.overlay = overlay;
  }

  /** The current view as base64 JPEG (no prefix), at most 1280 × 720, for shows and the automation bridge. */
  audienceFrame(): string {
    const brush = this.canvas.freeDrawingBrush as { drawing?: boolean } | undefined;
    const stroking = this.canvas.isDrawingMode && !!brush?.drawing;
    return audienceFrame(this.canvas, {
      paper: this.colourContext(),
      liveStroke: stroking ? this.canvas.upperCanvasEl : null,
      overlay: this.overlay,
    });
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

/**
 * Every canvas-level property the format carries, unset: Fabric's clear() keeps the clip path, and
 * a document without a property must not inherit the previous document's.
 */
const NO_EXTRAS: CanvasExtras = {
  backgroundColor: '',
  overlayColor: '',
  backgroundImage: undefined,
  overlayImage: undefined,
  clipPath: undefined,
};

export type { Envelope, Viewport } from './document';
