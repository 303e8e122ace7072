// The tool controller: the current tool and drawing state, the canvas mode and cursor per tool,
// and what a press on the canvas does for shapes, text and magnets.
import { ActiveSelection, type Ellipse, type FabricObject, Point, type Rect, type TPointerEventInfo, util } from 'fabric';
import { type ColourContext, isToken, tokenColour } from '../palette';
import { BRUSH_KIND_STORAGE, type BrushKind, brushLabelKey, isBrushKind } from './brushes';
import { type DrawingStyle, type EngineHost, type TextStyle, type ToolHost, addCreated } from './host';
import { insertImage } from './image-insert';
import { MAGNET_FOLLOW_ZOOM_STORAGE, magnetScale } from './magnet-presets';
import { createMagnet, fitSelectionToMagnets, isMagnet, restrictMagnet, syncMagnetScales } from './magnets';
import { type ShapeKind, dragBox, keepsShape } from './shape-box';
import { createShape, resizeShape } from './shapes';
import { prepareNaturalBrushes } from './natural-render';
import { canvasPixelRatio } from './raster-size';
import { StrokeBrush } from './stroke-brush';
import { DEFAULT_FONT_FAMILY, createText } from './text';
import { type ToolName, cursorOf } from './tool-keys';

export const defaultTextStyle = (): TextStyle => ({
  fontFamily: DEFAULT_FONT_FAMILY,
  fontSize: 28,
  fontWeight: '400',
  fontStyle: 'normal',
  underline: false,
  lineHeight: 1.25,
  textAlign: 'left',
  textBackgroundColor: '',
});

export class Tools {
  tool: ToolName = 'select';
  brushKind: BrushKind;
  magnetPreset = 'circle';
  magnetFollowZoom: boolean;
  readonly style: DrawingStyle;
  /** The engine sets this while a document is restored so that magnets keep their saved scale. */
  restoring = false;
  readonly host: ToolHost;
  private shape: { kind: ShapeKind; start: Point; object: Rect | Ellipse } | null = null;
  private panning = false;
  /** The magnets on the canvas: views re-scale them without visiting every object. */
  private readonly magnets = new Set<FabricObject>();
  /** Told of every tool change and of touch gestures (diagram modes cancel themselves). */
  onToolChange: (tool: ToolName) => void = () => {};
  onGesture: () => void = () => {};

  constructor(
    private readonly engine: EngineHost,
    private readonly storage: Pick<Storage, 'getItem' | 'setItem'>,
    defaultWidth = 5,
  ) {
    const stored = storage.getItem(BRUSH_KIND_STORAGE);
    this.brushKind = isBrushKind(stored) ? stored : 'normal';
    // A natural-media brush remembered from last time needs p5.brush soon, but not during start-up.
    if (natural(this.brushKind)) window.setTimeout(() => this.prepareBrushes(), 1000);
    this.magnetFollowZoom = storage.getItem(MAGNET_FOLLOW_ZOOM_STORAGE) !== 'false';
    this.style = { colour: '#252c2a', token: 'ink', width: defaultWidth, fill: 'transparent', outlineHidden: false, text: defaultTextStyle() };
    this.host = {
      canvas: engine.canvas,
      beginEdit: () => engine.beginEdit(),
      commit: () => engine.commit(),
      style: () => this.style,
      devicePixelRatio: () => engine.devicePixelRatio(),
      switchTool: (tool) => this.switchTool(tool as ToolName),
      message: (text) => engine.message(text),
      later: (work, land) => engine.later(work, land),
    };
    const canvas = engine.canvas;
    canvas.on('mouse:down', (e) => this.press(e));
    canvas.on('mouse:move', (e) => this.drag(e));
    canvas.on('mouse:up', (e) => this.release(e));
    canvas.on('object:removed', ({ target }) => this.magnets.delete(target));
    canvas.on('object:added', ({ target }) => {
      if (!isMagnet(target)) return;
      this.magnets.add(target);
      restrictMagnet(target);
      if (!this.restoring) target.set({ scaleX: this.magnetScale(), scaleY: this.magnetScale() });
    });
    canvas.on('selection:created', () => this.restrictMagnetSelection());
    canvas.on('selection:updated', () => this.restrictMagnetSelection());
    canvas.on('object:modified', () => this.syncMagnets());
    this.configure();
  }

  setTool(tool: ToolName): void {
    this.cancelShape();
    if (tool !== 'select' && this.tool === 'select') this.engine.canvas.discardActiveObject();
    this.tool = tool;
    this.configure();
    this.onToolChange(tool);
    this.engine.canvas.requestRenderAll();
  }

  /** Switches tools from inside the engine and tells the page. */
  switchTool(tool: ToolName): void {
    this.setTool(tool);
    window.dispatchEvent(new CustomEvent('sketchloom:tool', { detail: tool }));
  }

  /** Keys 1–5: the brush, the pen, and a message naming the brush. */
  setBrushKind(kind: BrushKind, announce = false): void {
    this.brushKind = kind;
    if (natural(kind)) this.prepareBrushes();
    this.storage.setItem(BRUSH_KIND_STORAGE, kind);
    this.setTool('pen');
    if (announce) this.engine.message(`${this.engine.t('inspect.brush')} · ${this.engine.t(brushLabelKey(kind))}`);
  }

  penTitle(): string {
    return `${this.engine.t('tool.pen')} · ${this.engine.t(brushLabelKey(this.brushKind))} (P)`;
  }

  setWidth(width: number): void {
    this.style.width = Math.min(80, Math.max(1, width));
  }

  setColor(colour: string, token: string | null): void {
    this.style.colour = colour;
    this.style.token = token;
  }

  /** A current colour that follows a token takes that token's colour in the new context. */
  followPalette(context: ColourContext): void {
    if (isToken(this.style.token)) this.style.colour = tokenColour(this.style.token, context);
  }

  setFill(fill: string): void {
    this.style.fill = fill;
  }

  setTextStyle(partial: Partial<TextStyle>): void {
    Object.assign(this.style.text, partial);
  }

  setMagnetPreset(id: string): void {
    this.magnetPreset = id;
  }

  setMagnetFollowZoom(on: boolean): void {
    this.magnetFollowZoom = on;
    this.storage.setItem(MAGNET_FOLLOW_ZOOM_STORAGE, String(on));
    this.syncMagnets();
  }

  magnetScale(): number {
    return magnetScale(this.magnetFollowZoom, this.engine.canvas.getZoom());
  }

  /** Re-applies the magnet scale (after view changes, modifications and option changes). */
  syncMagnets(): void {
    if (syncMagnetScales(this.engine.canvas, this.magnetScale(), this.magnets)) this.engine.canvas.requestRenderAll();
  }

  placeMagnet(at: Point, preset = this.magnetPreset): void {
    const magnet = createMagnet(preset, at, this.magnetScale());
    this.host.beginEdit();
    addCreated(this.host, magnet, true);
  }

  placeMagnetAtClientPoint(clientX: number, clientY: number, preset: string): void {
    this.placeMagnet(this.sceneOfClient(clientX, clientY), preset);
    this.switchTool('select');
  }

  createText(at: Point): void {
    createText(this.host, at, this.engine.t('engine.textPlaceholder'), () => {
      if (this.tool === 'text') this.switchTool('select');
    });
  }

  /**
   * Pastes or drops an image file (or one still being read from the clipboard), centred at a view
   * point or at the centre of the canvas area.
   */
  pasteImage(file: Blob | Promise<Blob | null>, viewPoint?: { x: number; y: number }): Promise<unknown> {
    const canvas = this.engine.canvas;
    const at = viewPoint ?? { x: canvas.width / 2, y: canvas.height / 2 };
    return insertImage(this.host, file, new Point(at.x, at.y).transform(util.invertTransform(canvas.viewportTransform)));
  }

  /** Pans stop free drawing until they end. */
  setPanning(on: boolean): void {
    this.panning = on;
    this.configure();
  }

  /** Gets p5.brush ready on a surface the size of the live previews. */
  private prepareBrushes(): void {
    const { width, height } = this.engine.canvas;
    const ratio = canvasPixelRatio(this.engine.devicePixelRatio(), width, height);
    void prepareNaturalBrushes(Math.ceil(width * ratio), Math.ceil(height * ratio));
  }

  /** The drawing is about to be put away: a stroke in progress is ended where it is and kept. */
  finishGesture(): void {
    const brush = this.engine.canvas.freeDrawingBrush;
    if (brush instanceof StrokeBrush) brush.finish();
  }

  /** A touch gesture started: the stroke or shape in progress is dropped. */
  cancelGesture(): void {
    const brush = this.engine.canvas.freeDrawingBrush;
    if (brush instanceof StrokeBrush) brush.cancel();
    this.cancelShape();
    this.onGesture();
  }

  sceneOfClient(clientX: number, clientY: number): Point {
    const canvas = this.engine.canvas;
    const rect = canvas.upperCanvasEl.getBoundingClientRect();
    return new Point(clientX - rect.left, clientY - rect.top).transform(util.invertTransform(canvas.viewportTransform));
  }

  private configure(): void {
    const canvas = this.engine.canvas;
    const drawing = (this.tool === 'pen' || this.tool === 'eraser') && !this.panning;
    const kind = this.tool === 'eraser' ? 'eraser' : this.brushKind;
    canvas.isDrawingMode = drawing;
    if (drawing) {
      const brush = canvas.freeDrawingBrush;
      if (!(brush instanceof StrokeBrush) || brush.kind !== kind) canvas.freeDrawingBrush = new StrokeBrush(canvas, this.host, kind);
    }
    canvas.selection = this.tool === 'select';
    canvas.skipTargetFind = this.tool !== 'select';
    const cursor = cursorOf(this.tool);
    canvas.defaultCursor = cursor;
    canvas.freeDrawingCursor = cursor;
    canvas.setCursor(cursor);
  }

  private press({ scenePoint, e }: TPointerEventInfo): void {
    if (this.panning || ('button' in e && e.button !== 0)) return;
    if (this.tool === 'rectangle' || this.tool === 'ellipse') {
      this.host.beginEdit();
      const object = createShape(this.tool, { left: scenePoint.x, top: scenePoint.y, width: 0, height: 0 }, this.style);
      this.shape = { kind: this.tool, start: scenePoint, object };
      this.engine.canvas.add(object);
    } else if (this.tool === 'text') {
      this.createText(scenePoint);
    } else if (this.tool === 'magnet') {
      this.placeMagnet(scenePoint);
    }
  }

  private drag({ scenePoint, e }: TPointerEventInfo): void {
    if (!this.shape) return;
    resizeShape(this.shape.object, dragBox(this.shape.start, scenePoint, e.shiftKey));
    this.engine.canvas.requestRenderAll();
  }

  private release({ scenePoint, e }: TPointerEventInfo): void {
    const shape = this.shape;
    if (!shape) return;
    this.shape = null;
    const box = dragBox(shape.start, scenePoint, e.shiftKey);
    const canvas = this.engine.canvas;
    if (!keepsShape(box)) {
      canvas.remove(shape.object);
      canvas.requestRenderAll();
      return;
    }
    resizeShape(shape.object, box);
    this.switchTool('select');
    canvas.setActiveObject(shape.object);
    this.host.commit();
  }

  private cancelShape(): void {
    if (!this.shape) return;
    this.engine.canvas.remove(this.shape.object);
    this.shape = null;
  }

  private restrictMagnetSelection(): void {
    const active = this.engine.canvas.getActiveObject();
    if (active instanceof ActiveSelection) fitSelectionToMagnets(active);
  }
}

const natural = (kind: BrushKind): boolean => kind === 'pencil' || kind === 'watercolor';
