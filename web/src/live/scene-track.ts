// The scene a viewer holds: full scenes and JSON patches applied in order, the assets kept by
// digest, and each step turned into a packet for the audience receiver (only the objects a patch
// touched are rebuilt).
import jsonpatch, { type Operation } from 'fast-json-patch';
import { LIMITS, UPDATE_VERSION } from '../relay/protocol';
import { type JsonRecord, type RelayScene, checkScene, isImageDataUrl } from '../relay/scene';
import type { AudiencePacket, AudienceView } from '../scene/packet';

const ASSET_KEYS = new Set(['src', 'source', 'preview']);
const ASSET_ID = /^[0-9a-f]{64}$/;
const ASSET_PREFIX = 'asset:';

export interface TrackedStep {
  packet: AudiencePacket;
  /** The top layer's picture (the stroke in progress), or empty. */
  preview: string;
}

const isRecord = (value: unknown): value is JsonRecord => typeof value === 'object' && value !== null && !Array.isArray(value);

/** The presenter's view as the audience stage takes it. */
export function audienceView(scene: RelayScene): AudienceView {
  const { x, y, zoom, width, height } = scene.viewport;
  const dark = scene.background.endsWith('-dark');
  return {
    zoom,
    x: width / 2 - x * zoom,
    y: height / 2 - y * zoom,
    width,
    height,
    background: scene.background.replace(/-dark$/, ''),
    appearance: dark ? 'dark' : 'light',
  };
}

export class SceneTrack {
  private scene: RelayScene | null = null;
  private revision = 0;
  private assets = new Map<string, string>();
  private assetText = 0;
  private packets = 0;

  /** True until a full scene arrives (and after a step that could not be applied). */
  get awaitingFull(): boolean {
    return this.scene === null;
  }

  /** Forgets the scene: only a full update is taken next. */
  lose(): void {
    this.scene = null;
  }

  /** Applies one update; throws when it does not fit (the caller then asks for a full scene). */
  apply(input: unknown, sequence: number): TrackedStep | null {
    if (!isRecord(input) || input.version !== UPDATE_VERSION || input.revision !== sequence) throw new Error('Invalid update');
    const { reset, baseRevision, assets, dropAssets } = input;
    if (!isRecord(assets) || !Array.isArray(dropAssets)) throw new Error('Invalid update');
    let next: RelayScene;
    let changed: Set<string> | null = null;
    if (reset === true) {
      next = structuredClone(input.scene) as RelayScene;
      this.assets = new Map();
      this.assetText = 0;
    } else {
      // A delta on anything but what we hold would build a wrong picture: wait for a full scene.
      if (this.scene === null) return null;
      if (baseRevision !== this.revision || !Array.isArray(input.ops)) {
        this.scene = null;
        throw new Error('Out of step');
      }
      const ops = input.ops as Operation[];
      next = jsonpatch.applyPatch(structuredClone(this.scene), ops, true, false).newDocument;
      changed = touchedObjects(ops);
    }
    for (const [id, url] of Object.entries(assets)) {
      if (!ASSET_ID.test(id) || !isImageDataUrl(url)) throw new Error('Invalid asset');
      if (!this.assets.has(id)) this.assetText += url.length;
      this.assets.set(id, url);
    }
    for (const id of dropAssets) {
      const url = typeof id === 'string' ? this.assets.get(id) : undefined;
      if (url !== undefined) {
        this.assets.delete(id as string);
        this.assetText -= url.length;
      }
    }
    // Twice the sender's bound: generous, and still a bound.
    if (this.assetText > 2 * LIMITS.assetText) throw new Error('Too many assets');
    const resolved = this.resolve(next);
    checkScene(resolved);
    this.scene = next;
    this.revision = sequence;
    const ids = changed && !changed.has('*') ? [...changed].filter((id) => id in resolved.objects) : resolved.order;
    const packet: AudiencePacket = {
      revision: ++this.packets,
      reset: reset === true,
      view: audienceView(resolved),
      order: resolved.order,
      objects: Object.fromEntries(ids.map((id) => [id, resolved.objects[id]!])),
    };
    return { packet, preview: resolved.preview };
  }

  /** The scene with every asset id replaced by its data URL. */
  private resolve(scene: RelayScene): RelayScene {
    const swap = (value: unknown, key: string | null): unknown => {
      if (key !== null && ASSET_KEYS.has(key) && typeof value === 'string' && value.startsWith(ASSET_PREFIX)) {
        const url = this.assets.get(value.slice(ASSET_PREFIX.length));
        if (!url) throw new Error('Missing asset');
        return url;
      }
      if (Array.isArray(value)) return value.map((item) => swap(item, null));
      if (isRecord(value)) return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, swap(v, k)]));
      return value;
    };
    return swap(scene, null) as RelayScene;
  }
}

/** The object ids a patch touches; "*" when it replaces the objects wholesale. */
function touchedObjects(ops: readonly Operation[]): Set<string> {
  const ids = new Set<string>();
  for (const op of ops) {
    for (const path of [op.path, 'from' in op ? op.from : undefined]) {
      if (typeof path !== 'string') continue;
      const parts = path.split('/');
      if (parts[1] !== 'objects') continue;
      if (parts.length < 3) ids.add('*');
      else ids.add(parts[2]!.replace(/~1/g, '/').replace(/~0/g, '~'));
    }
  }
  return ids;
}
