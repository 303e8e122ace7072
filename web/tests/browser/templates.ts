// Browser side of the template tests: template content built on the real canvas engine, in a
// chosen language, read back as the objects' scene geometry.
import type { FabricObject } from 'fabric';
import type { CanvasEngine } from '../../src/engine/engine';
import type { Language } from '../../src/i18n/languages';
import { lookup } from '../../src/i18n/lookup';
import { TABLES } from '../../src/i18n/tables';
import { templateById } from '../../src/templates/catalogue';
import { addTemplateContent } from '../../src/templates/content';
import { mountEngine } from './engine-page';

let engine: CanvasEngine | undefined;

interface Shown {
  type: string;
  text: string | null;
  textAlign: string | null;
  left: number;
  right: number;
  top: number;
  token: string | null;
  node: string | null;
}

function shown(object: FabricObject): Shown {
  object.setCoords();
  const box = object.getBoundingRect();
  const o = object as FabricObject & { text?: string; textAlign?: string; sketchloomColorToken?: string; sketchloomNode?: string };
  const title = o.sketchloomNode ? ((o as unknown as { getObjects(): Array<{ text?: string }> }).getObjects()[1]?.text ?? null) : null;
  return {
    type: object.type, text: o.text ?? title, textAlign: o.textAlign ?? null, left: box.left, right: box.left + box.width, top: box.top,
    token: o.sketchloomColorToken ?? null, node: o.sketchloomNode ?? null,
  };
}

/** Builds a template's content as the editor does (one edit, colours re-applied) and describes every object. */
function build(id: string, language: Language): Shown[] {
  const current = mountEngine(engine, (key) => lookup(TABLES, language, key, undefined, false));
  engine = current;
  const template = templateById(id);
  if (!template) throw new Error(`no template ${id}`);
  current.beginEdit();
  addTemplateContent(template, {
    canvas: current.canvas, flow: current.flow, t: (key) => lookup(TABLES, language, key, undefined, false),
    rtl: language === 'ar', byGrapheme: language === 'zh' || language === 'ja',
  }, (...objects) => current.canvas.add(...objects));
  current.reapplySmartColors();
  current.commit();
  return current.canvas.getObjects().map(shown);
}

(window as unknown as { harness: unknown }).harness = { build };
