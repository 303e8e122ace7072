// The style panel: built once, then shown, hidden and filled from the view of the current
// target on every change. Controls call the engine's style operations.
import type { CanvasEngine } from '../engine/engine';
import { FILL_SWATCHES, TOKENS, tokenList } from '../palette';
import { BRUSH_KINDS, brushLabelKey } from '../tools/brushes';
import type { TextStyle } from '../tools/host';
import { FIELDS, FONT_FAMILIES, type NumberField, WEIGHTS, draggedValue, typedValue } from './fonts';
import { DockSummary } from './dock-summary';
import { type StyleView, MIXED, styleView } from '../styling/view';

type Translate = (key: string, parameters?: Record<string, unknown>) => string;

const html = (tag: string, className = '', attributes: Record<string, string> = {}): HTMLElement => {
  const node = document.createElement(tag);
  if (className) node.className = className;
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, value);
  return node;
};

const button = (className: string, data: Record<string, string>, text = ''): HTMLButtonElement => {
  const node = html('button', className, { type: 'button' }) as HTMLButtonElement;
  Object.assign(node.dataset, data);
  node.textContent = text;
  return node;
};

/** The upper-case hex of a colour, or the word for none, custom or mixed. */
export function colourText(colour: string, t: Translate): string {
  if (colour === MIXED) return t('ui.mixed');
  if (colour === 'custom') return t('ui.custom');
  if (!colour) return t('ui.transparent');
  return colour.toUpperCase();
}

export class StylePanel {
  private readonly root: HTMLElement;
  private readonly body = html('div', 'inspector-body');
  private readonly title: HTMLElement;
  private readonly summary: DockSummary;
  private view: StyleView | null = null;
  private scheduled = 0;

  constructor(private readonly engine: CanvasEngine, private readonly t: Translate) {
    this.root = document.getElementById('inspector') as HTMLElement;
    this.title = this.root.querySelector('.inspector-head > span') as HTMLElement;
    this.title.removeAttribute('data-i18n');
    this.title.id = 'inspector-title';
    this.summary = new DockSummary(t);
    this.build();
    this.root.append(this.body);
    this.body.addEventListener('pointerdown', (event) => this.dragLabel(event));
    const canvas = engine.canvas;
    for (const event of ['selection:created', 'selection:updated', 'selection:cleared', 'object:modified', 'object:added', 'object:removed'] as const)
      canvas.on(event, () => this.schedule());
    engine.onToolChange(() => this.schedule());
    for (const event of ['sketchloom:palette', 'sketchloom:tool']) window.addEventListener(event, () => this.schedule());
    engine.onCommit(() => this.schedule());
    this.refresh();
  }

  /** Re-reads the target once per frame at most. */
  schedule(): void {
    if (this.scheduled) return;
    this.scheduled = requestAnimationFrame(() => {
      this.scheduled = 0;
      this.refresh();
    });
  }

  get current(): StyleView {
    return this.view ?? this.read();
  }

  private read(): StyleView {
    const { engine } = this;
    return styleView(engine.selection.operations.selection, engine.tools.tools, engine.flow.overrides, this.t);
  }

  /** [ and ] change the width by 1 (5 with Shift) within its limits. */
  handleKey(event: KeyboardEvent): boolean {
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    const sign = event.code === 'BracketLeft' ? -1 : event.code === 'BracketRight' ? 1 : 0;
    if (!sign) return false;
    const width = this.read().width ?? this.engine.tools.tools.style.width;
    this.engine.styling.setWidth(width + sign * (event.shiftKey ? 5 : 1));
    this.refresh();
    return true;
  }

  private section(name: string, ...children: HTMLElement[]): HTMLElement {
    const node = html('section', 'inspector-section', { 'data-section': name });
    node.append(...children);
    this.body.append(node);
    return node;
  }

  private heading(name: string, key: string, drag?: string): HTMLElement {
    const node = html(drag ? 'label' : 'h3', drag ? 'inspector-heading drag-label' : 'inspector-heading', { 'data-heading': name });
    node.textContent = this.t(key);
    if (drag) {
      node.dataset.drag = drag;
      node.title = this.t('ui.dragAdjust');
    }
    return node;
  }

  private numberInput(name: keyof typeof FIELDS): HTMLInputElement {
    const field = FIELDS[name];
    const input = html('input', 'inspector-number', { type: 'number', min: String(field.min), max: String(field.max), 'data-field': name }) as HTMLInputElement;
    input.step = String(field.typedRound);
    input.addEventListener('change', () => this.applyNumber(name, typedValue(field, input.value)));
    return input;
  }

  private build(): void {
    const styling = this.engine.styling;
    // Colour
    const tag = html('span', 'colour-tag', { 'data-colour-tag': '' });
    const chip = html('span', 'colour-chip', { 'data-colour-chip': '' });
    chip.append(html('span', 'chip-dot'), html('span', 'chip-text'));
    const picker = html('input', 'colour-input', { type: 'color', 'data-colour-input': '' }) as HTMLInputElement;
    picker.addEventListener('change', () => styling.setColor(picker.value, null));
    const noOutline = button('no-outline', { noOutline: '' }, '∅');
    noOutline.addEventListener('click', () => styling.setColor('', null));
    const swatches = html('div', 'swatches token-swatches');
    for (const token of TOKENS) {
      const swatch = button('swatch', { token });
      swatch.addEventListener('click', () => styling.setSmartColor(token));
      swatches.append(swatch);
    }
    const colourHead = html('div', 'inspector-row');
    colourHead.append(this.heading('colour', 'inspect.color'), tag);
    const colourRow = html('div', 'inspector-row');
    colourRow.append(chip, picker, noOutline);
    this.section('colour', colourHead, colourRow, swatches);

    // Brush
    const brushes = html('div', 'segmented');
    for (const kind of BRUSH_KINDS) {
      const choice = button('segment', { brush: kind }, this.t(brushLabelKey(kind)));
      choice.addEventListener('click', () => {
        this.engine.tools.tools.setBrushKind(kind);
        window.dispatchEvent(new CustomEvent('sketchloom:tool', { detail: 'pen' }));
      });
      brushes.append(choice);
    }
    this.section('brush', this.heading('brush', 'inspect.brush'), brushes);

    // Width
    const presets = html('div', 'segmented');
    for (const [width, bar] of [[1, 1], [3, 2], [5, 3], [10, 5]] as const) {
      const choice = button('segment width-preset', { width: String(width) });
      choice.title = this.t('ui.pixels', { n: width });
      const line = html('span', 'width-bar');
      line.style.height = `${bar}px`;
      choice.append(line);
      choice.addEventListener('click', () => styling.setWidth(width));
      presets.append(choice);
    }
    const widthRow = html('div', 'inspector-row');
    widthRow.append(this.heading('width', 'inspect.width', 'width'), this.numberInput('width'));
    this.section('width', widthRow, presets);

    // Node text
    const labelColour = html('input', 'colour-input', { type: 'color', 'data-label-colour': '' }) as HTMLInputElement;
    labelColour.addEventListener('change', () => styling.setShapeTextColor(labelColour.value));
    const nodeRow = html('div', 'inspector-row');
    nodeRow.append(this.heading('node-text', 'inspect.nodeText'), labelColour);
    this.section('node-text', nodeRow);

    // Text
    const family = html('select', 'font-family', { 'data-font-family': '' }) as HTMLSelectElement;
    for (const font of FONT_FAMILIES) {
      const option = html('option') as HTMLOptionElement;
      option.value = font.value;
      option.textContent = this.t(font.label);
      family.append(option);
    }
    family.addEventListener('change', () => styling.setTextStyle({ fontFamily: family.value }));
    const sizeRow = html('div', 'inspector-row');
    sizeRow.append(this.heading('font-size', 'inspect.fontSize', 'fontSize'), this.numberInput('fontSize'));
    const lineRow = html('div', 'inspector-row');
    lineRow.append(this.heading('line-height', 'inspect.lineHeight', 'lineHeight'), this.numberInput('lineHeight'));
    const weights = html('div', 'segmented');
    for (const weight of WEIGHTS) {
      const choice = button('segment', { weight: weight.value }, this.t(weight.label));
      choice.addEventListener('click', () => styling.setTextStyle({ fontWeight: weight.value }));
      weights.append(choice);
    }
    const toggles = html('div', 'segmented');
    const italic = button('segment', { toggle: 'italic' }, 'I');
    italic.title = this.t('tool.italic');
    italic.addEventListener('click', () => styling.setTextStyle({ fontStyle: this.current.text.fontStyle === 'italic' ? 'normal' : 'italic' }));
    const underline = button('segment', { toggle: 'underline' }, 'U');
    underline.title = this.t('tool.underline');
    underline.addEventListener('click', () => styling.setTextStyle({ underline: !this.current.text.underline }));
    toggles.append(italic, underline);
    for (const [align, key] of [['left', 'tool.alignLeft'], ['center', 'tool.alignCenter'], ['right', 'tool.alignRight']] as const) {
      const choice = button('segment', { align }, this.t(key));
      choice.addEventListener('click', () => styling.setTextStyle({ textAlign: align }));
      toggles.append(choice);
    }
    this.section('text', this.heading('text', 'inspect.textStyle'), family, sizeRow, lineRow, weights, toggles);

    // Fill
    const fills = html('div', 'swatches fill-swatches');
    for (const swatch of FILL_SWATCHES) {
      const choice = button('swatch', { fill: swatch.colour });
      choice.title = this.t(swatch.label);
      if (swatch.colour) choice.style.setProperty('--swatch', swatch.colour);
      else choice.classList.add('hollow');
      choice.addEventListener('click', () => styling.setElementBackground(swatch.colour));
      fills.append(choice);
    }
    const fillPicker = html('input', 'colour-input', { type: 'color', 'data-fill-input': '' }) as HTMLInputElement;
    fillPicker.addEventListener('change', () => styling.setElementBackground(fillPicker.value));
    const fillHead = html('div', 'inspector-row');
    fillHead.append(this.heading('fill', 'inspect.fill'), fillPicker);
    this.section('fill', fillHead, fills);
  }

  /** Its texts are written when it is built: a new language builds it again. */
  refreshLanguage(): void {
    this.body.replaceChildren();
    this.build();
    this.refresh();
  }

  private applyNumber(name: keyof typeof FIELDS, value: number): void {
    const styling = this.engine.styling;
    if (name === 'width') styling.setWidth(value);
    else styling.setTextStyle({ [name]: value } as Partial<TextStyle>);
    this.refresh();
  }

  /** Dragging a number's label sideways changes it; the whole drag is one undo step. */
  private dragLabel(down: PointerEvent): void {
    const label = (down.target as HTMLElement).closest<HTMLElement>('[data-drag]');
    const name = label?.dataset.drag as keyof typeof FIELDS | undefined;
    if (!label || !name || down.button !== 0) return;
    down.preventDefault();
    const field: NumberField = FIELDS[name];
    const input = this.body.querySelector<HTMLInputElement>(`[data-field="${name}"]`) as HTMLInputElement;
    const start = typedValue(field, input.value);
    label.setPointerCapture(down.pointerId);
    this.engine.styling.beginGesture();
    let last = start;
    const move = (event: PointerEvent) => {
      const value = draggedValue(field, start, event.clientX - down.clientX, event.shiftKey);
      if (value === last) return;
      last = value;
      input.value = String(value);
      this.applyNumber(name, value);
    };
    const end = () => {
      label.removeEventListener('pointermove', move);
      this.engine.styling.endGesture();
    };
    label.addEventListener('pointermove', move);
    label.addEventListener('pointerup', end, { once: true });
    label.addEventListener('pointercancel', end, { once: true });
  }

  refresh(): void {
    const view = this.read();
    this.view = view;
    this.summary.show(view, this.engine.tools.tools);
    if (this.root.hidden) return;
    const { t } = this;
    this.title.textContent = view.title;
    for (const [name, shown] of Object.entries({ ...view.sections, 'node-text': view.sections.nodeText })) {
      const section = this.body.querySelector<HTMLElement>(`[data-section="${name}"]`);
      if (section) section.hidden = !shown;
    }
    const q = <T extends HTMLElement>(selector: string) => this.body.querySelector<T>(selector) as T;
    q('[data-heading="colour"]').textContent = t(view.outline ? 'inspect.outline' : 'inspect.color');
    q('[data-colour-chip] .chip-text').textContent = colourText(view.colour, t);
    q<HTMLElement>('[data-colour-chip] .chip-dot').style.setProperty('--swatch', view.colour.startsWith('#') ? view.colour : 'transparent');
    const tag = q('[data-colour-tag]');
    tag.textContent = view.token === MIXED ? '' : t(view.token ? 'color.modeSmart' : 'color.modeFixed');
    const noOutline = q<HTMLButtonElement>('[data-no-outline]');
    noOutline.hidden = !view.outline;
    noOutline.setAttribute('aria-pressed', String(view.colour === ''));
    noOutline.title = t('ui.transparent');
    for (const { token, colour } of tokenList(this.engine.colourContext())) {
      const swatch = q<HTMLButtonElement>(`[data-token="${token}"]`);
      swatch.style.setProperty('--swatch', colour);
      swatch.title = `${t(`color.${token}`)} · ${colour.toUpperCase()}`;
      swatch.setAttribute('aria-pressed', String(view.token === token));
    }
    this.setInput(q('[data-colour-input]'), view.colour.startsWith('#') ? view.colour.slice(0, 7) : '#000000');
    for (const choice of this.body.querySelectorAll<HTMLElement>('[data-brush]'))
      choice.setAttribute('aria-pressed', String(choice.dataset.brush === this.engine.tools.tools.brushKind));
    this.setInput(q('[data-field="width"]'), view.width === null ? '' : String(view.width));
    for (const choice of this.body.querySelectorAll<HTMLElement>('[data-width]'))
      choice.setAttribute('aria-pressed', String(Number(choice.dataset.width) === view.width));
    this.setInput(q('[data-label-colour]'), view.labelColour);
    const text = view.text;
    this.setInput(q('[data-font-family]'), text.fontFamily);
    this.setInput(q('[data-field="fontSize"]'), String(text.fontSize));
    this.setInput(q('[data-field="lineHeight"]'), String(text.lineHeight));
    for (const choice of this.body.querySelectorAll<HTMLElement>('[data-weight]'))
      choice.setAttribute('aria-pressed', String(choice.dataset.weight === String(text.fontWeight)));
    q('[data-toggle="italic"]').setAttribute('aria-pressed', String(text.fontStyle === 'italic'));
    q('[data-toggle="underline"]').setAttribute('aria-pressed', String(Boolean(text.underline)));
    for (const choice of this.body.querySelectorAll<HTMLElement>('[data-align]'))
      choice.setAttribute('aria-pressed', String(choice.dataset.align === text.textAlign));
    q('[data-heading="fill"]').textContent = t(view.fillTitle);
    for (const choice of this.body.querySelectorAll<HTMLElement>('[data-fill]'))
      choice.setAttribute('aria-pressed', String(choice.dataset.fill === view.fill));
    this.setInput(q('[data-fill-input]'), view.fill.startsWith('#') ? view.fill.slice(0, 7) : '#ffffff');
  }

  /** Fills a field unless the user is typing in it. */
  private setInput(input: HTMLInputElement | HTMLSelectElement, value: string): void {
    if (document.activeElement !== input && input.value !== value) input.value = value;
  }

  /** Opens beside the dock's right edge, kept 14 pixels inside the window. */
  place(): void {
    const dock = document.getElementById('dock')?.getBoundingClientRect();
    if (!dock) return;
    const margin = 14;
    const { offsetWidth: width, offsetHeight: height } = this.root;
    const left = Math.max(margin, Math.min(dock.right + 8, innerWidth - width - margin));
    const top = Math.max(margin, Math.min(dock.bottom - height, innerHeight - height - margin));
    Object.assign(this.root.style, { left: `${left}px`, top: `${top}px`, right: 'auto' });
  }
}
