// Browser side of the live show tests: the page's relay client as the host of a room, streaming a
// scene the test edits (plain rectangles on white paper, the view 800 × 600 at zoom 1).
import { RelayClient, type RelayState } from '../../src/relay/client';
import type { JsonRecord, RelayScene } from '../../src/relay/scene';
import type { ViewerComment } from '../../src/scene/comment-overlay';

const ID = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, '0')}`;
let scene: RelayScene = { background: 'white', objects: {}, order: [], preview: '', viewport: { x: 400, y: 300, zoom: 1, width: 800, height: 600 } };
const seen = { states: [] as RelayState[], comments: [] as ViewerComment[], fatal: [] as string[] };
let client: RelayClient | null = null;

(window as unknown as { harness: object }).harness = {
  async start(base: string) {
    client = new RelayClient({
      base,
      readScene: async () => structuredClone(scene),
      text: (key) => key,
      stateChanged: (state) => seen.states.push(state),
      commentReceived: (comment) => seen.comments.push(comment),
      fatal: (message) => seen.fatal.push(message),
    });
    return client.start(80);
  },
  /** A red square of 50 at (left, top). */
  place(n: number, left: number, top: number) {
    const record: JsonRecord = { type: 'Rect', version: '7.4.0', sketchloomId: ID(n), left, top, width: 50, height: 50, fill: '#ff0000', strokeWidth: 0,
      originX: 'left', originY: 'top' };
    scene = { ...scene, objects: { ...scene.objects, [ID(n)]: record }, order: scene.order.includes(ID(n)) ? scene.order : [...scene.order, ID(n)] };
    client?.notifyChanged();
  },
  setPaused: (flag: boolean) => client?.setPaused(flag),
  setFreeView: (flag: boolean) => client?.setFreeView(flag),
  setLocked: (flag: boolean) => client?.setLocked(flag),
  comment: (text: string) => client?.sendComment(text),
  stop: () => client?.stop(),
  seen: () => seen,
  state: () => client?.getState(),
};
