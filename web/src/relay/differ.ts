// Turns successive relay scenes into update messages: a full scene first (and whenever asked),
// then RFC 6902 patches from the previous scene. Image data travels once as an asset named by its
// SHA-256 digest; the assets viewers keep are bounded, the oldest unused ones dropped first.
import jsonpatch, { type Operation } from 'fast-json-patch';
import { LIMITS, UPDATE_VERSION } from './protocol';
import { type JsonRecord, type RelayScene, checkScene, isImageDataUrl } from './scene';

export interface RelayUpdate {
  version: number;
  revision: number;
  baseRevision: number;
  reset: boolean;
  assets: Record<string, string>;
  dropAssets: string[];
  scene?: RelayScene;
  ops?: Operation[];
}

const ASSET_KEYS = new Set(['src', 'source', 'preview']);
const ASSET_PREFIX = 'asset:';

async function digest(text: string): Promise<string> {
  const hash = new Uint8Array(await globalThis.crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(hash, (b) => b.toString(16).padStart(2, '0')).join('');
}

export class SceneDiffer {
  private scene: RelayScene | null = null;
  private revision = 0;
  /** Asset id → length of its data URL, least recently used first. */
  private known = new Map<string, number>();
  private digests = new Map<string, string>();

  /** The update from the last scene to this one, or null when nothing changed. */
  async next(input: RelayScene, revision: number, full: boolean): Promise<RelayUpdate | null> {
    const text = JSON.stringify(input);
    if (new TextEncoder().encode(text).length > LIMITS.sceneBytes) throw new Error('Scene too large');
    const scene: unknown = JSON.parse(text);
    checkScene(scene);
    const used = await this.extractAssets(scene);
    const reset = full || this.scene === null;
    const ops = reset ? [] : jsonpatch.compare(this.scene as RelayScene, scene);
    if (!reset && !ops.length) return null;
    if (!Number.isSafeInteger(revision) || revision < 1 || (!reset && revision <= this.revision)) throw new Error('Invalid revision');

    const known = reset ? new Map<string, number>() : new Map(this.known);
    const assets: Record<string, string> = {};
    for (const [id, dataUrl] of used) {
      if (!known.has(id)) assets[id] = dataUrl;
      known.delete(id);
      known.set(id, dataUrl.length);
    }
    const dropAssets: string[] = [];
    let size = [...known.values()].reduce((sum, n) => sum + n, 0);
    for (const [id, length] of known) {
      if (size <= LIMITS.assetText) break;
      if (used.has(id)) continue;
      known.delete(id);
      dropAssets.push(id);
      size -= length;
    }

    const update: RelayUpdate = {
      version: UPDATE_VERSION,
      revision,
      baseRevision: reset ? 0 : this.revision,
      reset,
      assets,
      dropAssets,
      ...(reset ? { scene } : { ops }),
    };
    [this.scene, this.known, this.revision] = [scene, known, revision];
    return update;
  }

  /** Replaces every image data URL by its asset id; answers the assets used, in order of use. */
  private async extractAssets(scene: RelayScene): Promise<Map<string, string>> {
    const places: [JsonRecord, string, string][] = [];
    const visit = (value: unknown): void => {
      if (Array.isArray(value)) {
        for (const item of value) visit(item);
      } else if (typeof value === 'object' && value !== null) {
        for (const [key, item] of Object.entries(value)) {
          if (ASSET_KEYS.has(key) && isImageDataUrl(item)) places.push([value as JsonRecord, key, item]);
          else visit(item);
        }
      }
    };
    visit(scene);
    const digests = new Map<string, string>();
    for (const [, , url] of places) {
      if (!digests.has(url)) digests.set(url, this.digests.get(url) ?? (await digest(url)));
    }
    const used = new Map<string, string>();
    for (const [record, key, url] of places) {
      const id = digests.get(url)!;
      used.set(id, url);
      record[key] = ASSET_PREFIX + id;
    }
    this.digests = digests;
    return used;
  }
}
