// Harness: the editor's application of settings records, with an engine stand-in that records the
// pen widths it is given.
import type { Documents } from '../../src/documents/lifecycle';
import { type AppSettings, pageDefaults } from '../../src/ui/settings';
import { applySettings } from '../../src/editor/startup';

const widths: number[] = [];
const docs = { settings: pageDefaults(localStorage), engine: { setStrokeWidth: (width: number) => widths.push(width) } };

function apply(changes: Partial<AppSettings>, first = false): number[] {
  applySettings(docs as unknown as Documents, { ...docs.settings, ...changes }, first);
  return [...widths];
}

Object.assign(window, { harness: { apply } });
