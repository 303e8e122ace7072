// What a show reads of the canvas engine: a scene revision raised by every change of the objects,
// the canvas record, the view, and the freehand stroke in progress.
import type { Canvas } from 'fabric';
import { snapshot } from './document';
import { currentAppearance } from '../palette/themes';
import type { AudienceView, LiveStroke } from '../scene/packet';
import type { SceneSource } from '../scene/scene-builder';
import { StrokeBrush } from '../tools/stroke-brush';

const SCENE_EVENTS = [
  'object:added', 'object:removed', 'object:moving', 'object:scaling', 'object:rotating', 'object:skewing',
  'object:resizing', 'object:modified', 'canvas:cleared', 'text:changed',
] as const;

export class AudienceSource implements SceneSource {
  sceneRevision = 0;
  private buttonDown = false;

  constructor(
    private readonly canvas: Canvas,
    private readonly paper: () => string,
  ) {
    for (const name of SCENE_EVENTS) canvas.on(name, () => this.touch());
    // Shapes being dragged out and other live previews change objects without an event of their own.
    canvas.on('mouse:down', () => (this.buttonDown = true));
    canvas.on('mouse:up', () => (this.buttonDown = false));
    canvas.on('mouse:move', () => {
      if (this.buttonDown && !canvas.isDrawingMode) this.touch();
    });
    window.addEventListener('sketchloom:palette', () => this.touch());
  }

  /** Marks the objects changed (edits commit through here as well). */
  touch(): void {
    this.sceneRevision += 1;
  }

  serializeCanvas() {
    return snapshot(this.canvas, this.paper()).json;
  }

  view(): AudienceView {
    const [zoom = 1, , , , x = 0, y = 0] = this.canvas.viewportTransform;
    return { zoom, x, y, width: this.canvas.getWidth(), height: this.canvas.getHeight(), background: this.paper(), appearance: currentAppearance() };
  }

  audienceStroke(): LiveStroke | null {
    const brush = this.canvas.freeDrawingBrush;
    const stroke = brush instanceof StrokeBrush ? brush.liveStroke() : null;
    return stroke && stroke.points.length ? stroke : null;
  }
}
