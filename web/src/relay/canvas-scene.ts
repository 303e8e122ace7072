// Reads the relay scene off the live canvas: the object records in canvas order (images reduced),
// the viewport, the paper and a small picture of the top layer, where live drawing happens.
import type { Canvas } from 'fabric';
import { canvasJson } from '../model/snapshot';
import type { AudienceView } from '../scene/packet';
import { ImageReducer } from './image-reduction';
import { type JsonRecord, type RelayScene, relayBackground, relayViewport } from './scene';

const PREVIEW_SCALE = 0.7;
const PREVIEW_LONGEST = 1600;

export class CanvasScene {
  private readonly images = new ImageReducer();
  private readonly preview = document.createElement('canvas');

  constructor(
    private readonly canvas: Canvas,
    private readonly view: () => AudienceView,
  ) {}

  async read(): Promise<RelayScene> {
    const records = canvasJson(this.canvas).objects as JsonRecord[];
    const order = records.map((record) => record.sketchloomId as string);
    await this.images.apply(records);
    const view = this.view();
    return {
      background: relayBackground(view.background, view.appearance),
      objects: Object.fromEntries(records.map((record, i) => [order[i], record])),
      order,
      preview: this.topLayer(view.width, view.height),
      viewport: relayViewport(this.canvas.viewportTransform, view.width, view.height),
    };
  }

  private topLayer(width: number, height: number): string {
    const scale = PREVIEW_SCALE * Math.min(1, PREVIEW_LONGEST / Math.max(width, height, 1));
    this.preview.width = Math.max(1, Math.round(width * scale));
    this.preview.height = Math.max(1, Math.round(height * scale));
    const context = this.preview.getContext('2d');
    if (!context) return '';
    context.drawImage(this.canvas.upperCanvasEl, 0, 0, this.preview.width, this.preview.height);
    return this.preview.toDataURL('image/webp', 0.6);
  }
}
