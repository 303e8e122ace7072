// A bare page holding one canvas engine of a fixed size, for the browser tests that drive the engine.
import { CanvasEngine } from '../../src/engine/engine';

/** Replaces the page's content (and the previous engine) with a new engine of width × height. */
export function mountEngine(previous: CanvasEngine | undefined, t: (key: string) => string = (key) => key, width = 1000, height = 700): CanvasEngine {
  document.body.style.margin = '0';
  previous?.canvas.dispose();
  document.body.replaceChildren();
  const style = document.createElement('style');
  style.textContent = '.paper-layer { position: absolute; inset: 0; pointer-events: none; }';
  document.head.append(style);
  const container = document.createElement('div');
  container.style.cssText = `position:absolute;left:0;top:0;width:${width}px;height:${height}px;overflow:hidden`;
  const element = document.createElement('canvas');
  container.append(element);
  const dock = document.createElement('nav');
  document.body.append(container, dock);
  const engine = new CanvasEngine(element, container, { elements: { dock }, message: () => {}, t });
  engine.canvas.setDimensions({ width, height });
  return engine;
}
