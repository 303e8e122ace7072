// Starting a drawing from a template: a new drawing on the template's paper (the pristine tab is
// reused), its content added as one edit in the current colours, the view fitted.
import type { Documents } from '../documents/lifecycle';
import { currentLanguage, t } from '../ui/i18n';
import type { Template } from './catalogue';
import { addTemplateContent } from './content';

/** `openSample` opens the built-in sample drawing fitted, under the given name. */
export async function startTemplate(docs: Documents, template: Template, openSample: (name: string) => Promise<void>): Promise<void> {
  const { content } = template;
  if (content.kind === 'sample') return openSample(t(template.titleKey));
  const name = content.kind === 'empty' ? t('doc.untitled') : t(template.titleKey);
  const document = { ...docs.emptyDocument(), background: template.paper };
  await docs.openContent(document, { name });
  if (content.kind === 'empty') return;
  const { engine } = docs;
  const language = currentLanguage();
  engine.beginEdit();
  const select = addTemplateContent(template, {
    canvas: engine.canvas, flow: engine.flow, t: (key) => t(key), rtl: language === 'ar', byGrapheme: language === 'zh' || language === 'ja',
  }, (...objects) => engine.canvas.add(...objects));
  engine.reapplySmartColors();
  if (select) engine.canvas.setActiveObject(select);
  engine.commit();
  engine.fit();
}
