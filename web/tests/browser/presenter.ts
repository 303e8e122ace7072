// Browser side of the presenter tool tests: the pointer tools over a host element.
import { PointerTools } from '../../src/presenter/pointer-tools';
import type { PointerState } from '../../src/scene/packet';

document.body.style.margin = '0';
const host = document.createElement('div');
Object.assign(host.style, { position: 'relative', width: '600px', height: '400px' });
document.body.append(host);
const store = new Map<string, string>();
const states: (PointerState | null)[] = [];
const tools = new PointerTools(host, () => states.push(tools.getAudienceState()), undefined, {
  getItem: (k) => store.get(k) ?? null,
  setItem: (k, v) => void store.set(k, v),
});
let wheelSeen = 0;
host.addEventListener('wheel', () => (wheelSeen += 1));

const frame = () => new Promise((r) => requestAnimationFrame(() => r(undefined)));

const harness = {
  setMode(mode: 'off' | 'laser' | 'spotlight') {
    tools.setMode(mode);
  },
  async state() {
    await frame();
    await frame();
    const last = states[states.length - 1];
    return { last: last ?? null, count: states.length, wheelSeen, overlayHidden: tools.canvas.hidden, stored: store.get('quillary:laser-color') ?? null };
  },
  async waitMs(ms: number) {
    await new Promise((r) => setTimeout(r, ms));
  },
  setColour(id: string) {
    tools.setLaserColor(id);
  },
};
Object.assign(window, { harness });
