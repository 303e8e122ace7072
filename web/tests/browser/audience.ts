// Browser side of the audience tests: a presenter canvas whose packets the real builder makes,
// and the audience stage and receiver those packets are applied to.
import { Canvas, Rect } from 'fabric';
import { mountAudience } from '../../src/audience/mount';
import { AudienceSource } from '../../src/engine/audience-source';
import { CUSTOM_KEYS } from '../../src/model';
import type { AudiencePacket, PointerState } from '../../src/scene/packet';
import { SceneBuilder } from '../../src/scene/scene-builder';

document.body.innerHTML = `
  <canvas id="presenter"></canvas>
  <main id="audience-stage" hidden style="position:relative">
    <div id="audience-paper"></div><canvas id="audience-scene"></canvas><canvas id="audience-ink"></canvas><canvas id="audience-overlay"></canvas>
  </main>`;

const presenter = new Canvas(document.getElementById('presenter') as HTMLCanvasElement, { width: 800, height: 600 });
const source = new AudienceSource(presenter, () => 'grid');
const builder = new SceneBuilder(source);
let fullRequests = 0;
const { stage, receiver } = mountAudience(() => (fullRequests += 1));
const sent: AudiencePacket[] = [];

const records = (objects: { toObject(keys: string[]): Record<string, unknown> }[]) =>
  objects.map((o) => {
    const r = o.toObject([...CUSTOM_KEYS]);
    return { id: r.sketchloomId, left: r.left, top: r.top, fill: r.fill, angle: r.angle, width: r.width };
  });

// Object ids must be UUIDs: the canvas record normalises anything else.
const ids: Record<string, string> = {};
const byId = (name: string) => presenter.getObjects().find((o) => (o as unknown as { sketchloomId: string }).sketchloomId === ids[name])!;

const harness = {
  /** Edits the presenter canvas, then builds the next packet (dropped when `lose` is set). */
  edit(step: string, lose = false): AudiencePacket | null {
    if (step === 'add') {
      for (const [name, left] of [['a', 10], ['b', 200]] as const) {
        ids[name] = crypto.randomUUID();
        presenter.add(Object.assign(new Rect({ left, top: 20, width: 50, height: 40, fill: '#2050c0' }), { sketchloomId: ids[name] }));
      }
    } else if (step === 'move') {
      byId('a').set({ left: byId('a').left + 50, angle: 15 });
    } else if (step === 'recolour') {
      byId('b').set({ fill: '#c02020' });
    } else if (step === 'reshape') {
      byId('b').set({ width: 120 });
    } else if (step === 'raise') {
      presenter.bringObjectToFront(byId('a'));
    } else if (step === 'remove') {
      presenter.remove(byId('b'));
    }
    source.touch();
    const packet = builder.next(null, sent.length === 0, false);
    if (packet && !lose) {
      sent.push(packet);
      receiver.receive(packet);
    }
    return packet;
  },
  /** A full packet, as after an audience-ready. */
  resync(): void {
    const packet = builder.next(null, true, false)!;
    sent.push(packet);
    receiver.receive(packet);
  },
  receive(packet: AudiencePacket): void {
    receiver.receive(packet);
  },
  async compare() {
    await receiver.settled();
    return {
      presenter: records(presenter.getObjects() as never),
      audience: records(stage.canvas.getObjects() as never),
      fullRequests,
      stageHidden: (document.getElementById('audience-stage') as HTMLElement).hidden,
      stageSize: [document.getElementById('audience-stage')!.style.width, document.getElementById('audience-stage')!.style.height],
    };
  },
  /** Draws a pointer state through the receiver and reads the overlay's alpha at presenter points. */
  async pointer(state: PointerState | null, probes: [number, number][]) {
    receiver.receive({ revision: receiver.applied + 1, reset: false, pointer: state });
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const overlay = document.getElementById('audience-overlay') as HTMLCanvasElement;
    const ctx = overlay.getContext('2d')!;
    const kx = overlay.width / 800;
    const ky = overlay.height / 600;
    return probes.map(([x, y]) => ctx.getImageData(Math.round(x * kx), Math.round(y * ky), 1, 1).data[3]);
  },
};
Object.assign(window, { harness });
