// The tab strip's records and the rules over them, kept apart from the page so they can be tested.
import type { TMat2D } from 'fabric';
import type { Envelope } from '../engine/document';

export type TabKind = 'launcher' | 'canvas';

export interface Tab {
  id: string;
  kind: TabKind;
  path: string | null;
  stamp: string;
  name: string;
  /** Snapshot while the tab is inactive. */
  doc: Envelope | null;
  revision: number;
  savedRevision: number;
  autoBlocked: boolean;
  /** View transform while the tab is inactive. */
  viewport: TMat2D | null;
  documentId: string;
  /** Names this tab's recovery draft: random, so a draft of an earlier run is never taken for another tab's. */
  draftId: string;
}

export const launcherId = 'tab-launcher';

export const isDirty = (tab: Tab): boolean => tab.kind === 'canvas' && tab.revision !== tab.savedRevision;

/** An untitled, untouched, empty drawing tab; `activeEmpty` tells whether the canvas holds nothing. */
export function isPristine(tab: Tab, activeEmpty: boolean): boolean {
  if (tab.kind !== 'canvas' || tab.path !== null || tab.revision !== 0 || tab.savedRevision !== 0) return false;
  if (!tab.doc) return activeEmpty;
  const doc = tab.doc as unknown as { json?: { objects?: unknown[] }; strokes?: unknown[]; items?: unknown[] };
  return !doc.json?.objects?.length && !doc.strokes?.length && !doc.items?.length;
}

export class TabStrip {
  readonly tabs: Tab[] = [];
  activeId: string | null = null;
  private counter = 0;

  get active(): Tab | undefined {
    return this.find(this.activeId);
  }

  find(id: string | null): Tab | undefined {
    return this.tabs.find((tab) => tab.id === id);
  }

  byPath(path: string): Tab | undefined {
    return this.tabs.find((tab) => tab.kind === 'canvas' && tab.path === path);
  }

  indexOf(id: string): number {
    return this.tabs.findIndex((tab) => tab.id === id);
  }

  get canvasTabs(): Tab[] {
    return this.tabs.filter((tab) => tab.kind === 'canvas');
  }

  addCanvas(fields: Partial<Tab> = {}): Tab {
    this.counter += 1;
    const tab: Tab = {
      id: `tab-${this.counter}`, kind: 'canvas', path: null, stamp: '', name: '', doc: null, revision: 0,
      savedRevision: 0, autoBlocked: false, viewport: null, documentId: '', draftId: crypto.randomUUID(), ...fields,
    };
    this.tabs.push(tab);
    return tab;
  }

  /** The launcher tab, appended at the end of the strip when absent. */
  ensureLauncher(name: string): Tab {
    const existing = this.find(launcherId);
    if (existing) return existing;
    const tab: Tab = {
      id: launcherId, kind: 'launcher', path: null, stamp: '', name, doc: null, revision: 0, savedRevision: 0,
      autoBlocked: false, viewport: null, documentId: '', draftId: '',
    };
    this.tabs.push(tab);
    return tab;
  }

  /** A tab can be closed unless it is the launcher standing alone. */
  canClose(tab: Tab): boolean {
    return !(tab.kind === 'launcher' && this.tabs.length === 1);
  }

  /** Removes a tab; returns the tab to activate when it was the active one. */
  remove(id: string): Tab | undefined {
    const index = this.indexOf(id);
    if (index < 0) return undefined;
    this.tabs.splice(index, 1);
    if (this.activeId !== id) return undefined;
    this.activeId = null;
    return this.tabs[Math.min(index, this.tabs.length - 1)];
  }

  /** The tab `offset` steps away from the active one, wrapping; none with fewer than two tabs. */
  neighbour(offset: number): Tab | undefined {
    if (this.tabs.length < 2 || !this.activeId) return undefined;
    const index = this.indexOf(this.activeId);
    return this.tabs[(index + offset + this.tabs.length) % this.tabs.length];
  }
}
