// Browser side of the relay scene tests: the scene read off a live Fabric canvas, with its images
// reduced, its viewport, paper and top-layer preview.
import { Canvas, FabricImage, Rect } from 'fabric';
import { CanvasScene } from '../../src/relay/canvas-scene';
import { ImageReducer } from '../../src/relay/image-reduction';
import type { JsonRecord } from '../../src/relay/scene';

let canvas: Canvas;

function picture(width: number, height: number): string {
  const element = document.createElement('canvas');
  [element.width, element.height] = [width, height];
  const context = element.getContext('2d')!;
  context.fillStyle = '#3366cc';
  context.fillRect(0, 0, width, height);
  context.fillStyle = '#ffcc00';
  context.fillRect(0, 0, width / 2, height / 2);
  return element.toDataURL('image/png');
}

function size(dataUrl: string): Promise<[number, number]> {
  const image = new Image();
  image.src = dataUrl;
  return image.decode().then(() => [image.naturalWidth, image.naturalHeight]);
}

async function read(appearance: 'light' | 'dark') {
  const scene = new CanvasScene(canvas, () => ({ zoom: 2, x: 0, y: 0, width: 400, height: 300, background: 'slate', appearance }));
  const first = await scene.read();
  const second = await scene.read();
  const images = Object.values(first.objects).filter((o) => o.type === 'Image');
  return {
    order: first.order,
    background: first.background,
    viewport: first.viewport,
    preview: { prefix: first.preview.slice(0, 22), size: await size(first.preview) },
    images: await Promise.all(images.map(async (o) => ({
      prefix: (o.src as string).slice(0, 22),
      size: await size(o.src as string).catch(() => null),
      source: [o.sketchloomSourceWidth ?? null, o.sketchloomSourceHeight ?? null],
    }))),
    stable: JSON.stringify(first) === JSON.stringify(second),
  };
}

(window as unknown as { harness: object }).harness = {
  async mount() {
    document.body.replaceChildren();
    const element = document.createElement('canvas');
    document.body.append(element);
    canvas = new Canvas(element, { width: 400, height: 300, enableRetinaScaling: false });
    canvas.setViewportTransform([2, 0, 0, 2, -100, 40]);
    canvas.add(new Rect({ left: 0, top: 0, width: 50, height: 50, fill: '#000' }));
    canvas.add(await FabricImage.fromURL(picture(200, 100)));
    canvas.add(await FabricImage.fromURL(picture(16385, 1)));
  },
  read,
  /** An image used as another object's clip path (inside a group too), through the reducer. */
  async clipped() {
    const clip = () => ({ type: 'Image', src: picture(200, 100) });
    const records: JsonRecord[] = [
      { type: 'Rect', clipPath: clip() },
      { type: 'Group', objects: [{ type: 'Rect', clipPath: clip() }] },
    ];
    await new ImageReducer().apply(records);
    const clips = [records[0]!.clipPath, ((records[1]!.objects as JsonRecord[])[0]!).clipPath] as JsonRecord[];
    return Promise.all(clips.map(async (c) => ({
      prefix: (c.src as string).slice(0, 22),
      size: await size(c.src as string),
      source: [c.sketchloomSourceWidth, c.sketchloomSourceHeight],
    })));
  },
};
