// The one title editor: a text area laid over the canvas that edits the title of a node, a
// connector or a mind topic in place, following the view, with its hint below.
import type { Canvas, FabricObject } from 'fabric';
import { type Matrix, connectorLabelWidth } from '../diagram';
import { type Connector, isConnector } from './connectors';
import { labelPoint } from './labels';
import { type NodeGroup, isMindTopic, isNode, nodeLabel } from './nodes';

export type TitleTarget = NodeGroup | Connector;

export interface TitleEditorHost {
  readonly canvas: Canvas;
  t(key: string): string;
  titleOf(target: TitleTarget): string;
  /** Sets the title as one undo step (nothing when unchanged). */
  setTitle(target: TitleTarget, text: string): void;
  /** Shows a title without an undo step. */
  previewTitle(target: TitleTarget, text: string): void;
  scheduleSave(): void;
  /** Makes the target the one selected object with the select tool. */
  focusTarget(target: TitleTarget): void;
  addChildTopic(): void;
}

const MAX_LENGTH = 200;
const multiply = (a: Matrix, b: Matrix): Matrix => [
  a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
  a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5],
];

export class TitleEditor {
  private readonly area: HTMLTextAreaElement;
  private readonly hint: HTMLElement;
  private target: TitleTarget | null = null;
  private original = '';

  constructor(private readonly host: TitleEditorHost, container: HTMLElement) {
    this.area = document.createElement('textarea');
    this.area.dataset.flowTextEditor = '';
    this.area.className = 'flow-text-editor';
    this.area.maxLength = MAX_LENGTH;
    this.area.spellcheck = false;
    this.area.hidden = true;
    this.hint = document.createElement('div');
    this.hint.dataset.flowTextHint = '';
    this.hint.className = 'flow-text-hint';
    this.hint.hidden = true;
    container.append(this.area, this.hint);
    this.area.addEventListener('input', () => {
      if (this.target) host.previewTitle(this.target, this.area.value);
      this.place();
    });
    this.area.addEventListener('keydown', (e) => this.key(e));
    this.area.addEventListener('blur', () => this.finish(true));
    document.addEventListener('pointerdown', (e) => {
      if (this.active && e.target !== this.area) this.finish(true);
    }, { capture: true });
    const follow = () => this.place();
    host.canvas.on('after:render', follow);
    window.addEventListener('resize', follow);
  }

  get active(): boolean {
    return this.target !== null;
  }

  open(target: TitleTarget): void {
    if (this.active) this.finish(true);
    this.host.focusTarget(target);
    this.target = target;
    this.original = this.host.titleOf(target);
    this.area.value = this.original;
    this.area.hidden = false;
    this.hint.hidden = false;
    this.hint.textContent = this.host.t(isMindTopic(target) ? 'mind.hint' : 'ui.shortcutHint');
    this.place();
    this.area.focus();
    this.area.select();
    window.dispatchEvent(new CustomEvent('sketchloom:flow-title', { detail: target }));
  }

  /** Closes the editor: commit sets the title as one undo step, cancel restores the old one. */
  finish(commit = true): void {
    const target = this.target;
    if (!target) return;
    this.target = null;
    const text = this.area.value;
    this.area.hidden = true;
    this.hint.hidden = true;
    this.host.previewTitle(target, this.original);
    if (commit && target.canvas && text !== this.original) this.host.setTitle(target, text);
    else this.host.canvas.requestRenderAll();
    this.host.scheduleSave();
  }

  private key(e: KeyboardEvent): void {
    e.stopPropagation();
    if (e.isComposing) return;
    const mind = this.target !== null && isMindTopic(this.target);
    const command = e.ctrlKey || e.metaKey;
    if (e.key === 'Escape') {
      e.preventDefault();
      this.finish(false);
    } else if (e.key === 'Tab') {
      e.preventDefault();
      this.finish(true);
      if (mind && !command && !e.shiftKey) this.host.addChildTopic();
    } else if (e.key === 'Enter' && (command || (mind && !e.shiftKey))) {
      e.preventDefault();
      this.finish(true);
    }
  }

  /** Lays the area over the target's label: view transform × label transform. */
  private place(): void {
    const target = this.target;
    if (!target || !target.canvas) return;
    const vpt = this.host.canvas.viewportTransform as unknown as Matrix;
    let matrix: Matrix;
    let width: number;
    let font: { size: number; family: string; weight: string; style: string; lineHeight: number; colour: string };
    if (isConnector(target)) {
      const at = labelPoint(target) ?? { x: 0, y: 0 };
      matrix = multiply(vpt, [1, 0, 0, 1, at.x, at.y]);
      width = Math.max(120, connectorLabelWidth(this.area.value)) + 12;
      const colour = target.sketchloomConnection.titleColor || (typeof target.stroke === 'string' && target.stroke) || '#171717';
      font = { size: 16, family: 'Arial', weight: 'normal', style: 'normal', lineHeight: 1.16, colour };
    } else {
      const label = nodeLabel(target);
      matrix = multiply(vpt, label.calcTransformMatrix() as unknown as Matrix);
      width = label.width + 12;
      font = { size: label.fontSize, family: label.fontFamily, weight: String(label.fontWeight), style: String(label.fontStyle), lineHeight: label.lineHeight || 1.16, colour: String(label.fill) };
    }
    const s = this.area.style;
    Object.assign(s, {
      position: 'absolute', left: '0px', top: '0px', transformOrigin: '0 0', width: `${width}px`,
      font: `${font.style} ${font.weight} ${font.size}px ${font.family}`, lineHeight: String(font.lineHeight), color: font.colour,
    });
    s.height = '0px';
    const height = Math.max(font.size * font.lineHeight + 8, this.area.scrollHeight);
    s.height = `${height}px`;
    s.transform = `matrix(${matrix.join(',')}) translate(${-width / 2}px, ${-height / 2}px)`;
    const box = this.area.getBoundingClientRect();
    const parent = this.area.parentElement?.getBoundingClientRect() ?? { left: 0, top: 0, width: innerWidth, height: innerHeight };
    const hintWidth = this.hint.offsetWidth;
    const hintHeight = this.hint.offsetHeight;
    const centre = box.left + box.width / 2 - parent.left;
    const left = Math.min(Math.max(8, centre - hintWidth / 2), parent.width - hintWidth - 8);
    // Below the editor, else above it when that would leave the window; never past either edge.
    const below = box.bottom - parent.top + 6;
    const above = box.top - parent.top - 6 - hintHeight;
    const top = below + hintHeight <= parent.height - 8 ? below : Math.max(8, Math.min(above, parent.height - hintHeight - 8));
    Object.assign(this.hint.style, { position: 'absolute', left: `${left}px`, top: `${top}px` });
  }
}

/** The node or (non-branch) connector whose title an object stands for, or null. */
export const titleTargetOf = (object: FabricObject | undefined | null): TitleTarget | null =>
  isConnector(object) ? (object.sketchloomConnection.mindBranch ? null : object) : isNode(object) ? object : null;
