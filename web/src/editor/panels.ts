// Panels and popovers of the editor: sidebar (open, pinned, width), inspector, view popover,
// rulers and zen mode, and what Escape closes.
import type { CanvasEngine } from '../engine/engine';
import { PICKER_PAPERS, paperLabelKey } from '../palette/papers';
import { applyRulers } from './apply-settings';
import { t } from '../ui/i18n';

const studio = () => document.getElementById('studio') as HTMLElement;
const byId = (id: string) => document.getElementById(id) as HTMLElement;

export function setupPanels(engine: CanvasEngine): void {
  const pinned = localStorage.getItem('studio-sidebar-pinned') === 'true';
  studio().classList.toggle('sidebar-pinned', pinned);
  studio().classList.toggle('sidebar-open', pinned);
  setSidebarWidth(Number(localStorage.getItem('studio-sidebar-width')) || 260);
  const handle = document.querySelector<HTMLElement>('.library-resize');
  handle?.addEventListener('pointerdown', (down) => {
    handle.setPointerCapture(down.pointerId);
    // The width runs from the sidebar's start edge, the right one in a right-to-left language.
    const box = byId('library').getBoundingClientRect();
    const rtl = getComputedStyle(handle).direction === 'rtl';
    const move = (event: PointerEvent) => setSidebarWidth(rtl ? box.right - event.clientX : event.clientX - box.left);
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', () => handle.removeEventListener('pointermove', move), { once: true });
  });
  titlePin();
  renderPaperChoices(engine);
  window.addEventListener('sketchloom:background', () => renderPaperChoices(engine));
  closeOnOutsidePress();
  const follow = byId('magnet-follow-zoom') as HTMLInputElement;
  follow.checked = engine.tools.tools.magnetFollowZoom;
  follow.addEventListener('change', () => engine.tools.tools.setMagnetFollowZoom(follow.checked));
}

function setSidebarWidth(width: number): void {
  const clamped = Math.max(210, Math.min(360, Math.round(width)));
  studio().style.setProperty('--sidebar-width', `${clamped}px`);
  localStorage.setItem('studio-sidebar-width', String(clamped));
}

/** The pin button says what a click does: pin, or unpin when pinned. */
export function titlePin(): void {
  byId('sidebar-pin').title = t(studio().classList.contains('sidebar-pinned') ? 'sidebar.unpin' : 'sidebar.pin');
}

export function renderPaperChoices(engine: CanvasEngine): void {
  const box = byId('paper-choices');
  box.replaceChildren(
    ...PICKER_PAPERS.map((paper) => {
      const button = document.createElement('button');
      button.className = 'paper-choice';
      button.classList.toggle('active', paper === engine.background);
      button.innerHTML = '<span class="paper-swatch"></span><span class="paper-name"></span>';
      (button.querySelector('.paper-swatch') as HTMLElement).dataset.bg = paper;
      (button.querySelector('.paper-name') as HTMLElement).textContent = t(paperLabelKey(paper));
      button.addEventListener('click', () => paper !== engine.background && engine.setBackground(paper));
      return button;
    }),
  );
}

export function togglePanel(name: string): void {
  const root = studio();
  if (name === 'library') {
    if (!root.classList.contains('sidebar-pinned')) root.classList.toggle('sidebar-open');
  } else if (name === 'sidebar-pin') {
    const pinned = root.classList.toggle('sidebar-pinned');
    root.classList.toggle('sidebar-open', pinned);
    localStorage.setItem('studio-sidebar-pinned', String(pinned));
    titlePin();
  } else if (name === 'inspector') {
    const open = root.classList.toggle('inspector-open');
    byId('inspector').hidden = !open;
  } else if (name === 'view-menu') {
    byId('view-popover').hidden = !byId('view-popover').hidden;
  } else if (name === 'magnets') {
    byId('magnet-popover').hidden = !byId('magnet-popover').hidden;
  } else if (name === 'flowchart') {
    byId('flowchart-popover').hidden = !byId('flowchart-popover').hidden;
  } else if (name === 'magnet-follow-zoom') {
    // The view popover's switch applies the change, so both stay in step.
    const follow = byId('magnet-follow-zoom') as HTMLInputElement;
    follow.checked = !follow.checked;
    follow.dispatchEvent(new Event('change'));
  } else if (name === 'zen') {
    root.classList.toggle('zen-mode');
  } else if (name === 'rulers') {
    applyRulers(!root.classList.contains('rulers-visible'));
  }
}

export function closeInspector(): void {
  studio().classList.remove('inspector-open');
  byId('inspector').hidden = true;
}

/** Closes popovers and unpinned panels; true when something was open. */
export function closePopovers(): boolean {
  let closed = false;
  for (const id of ['view-popover', 'flowchart-popover', 'magnet-popover']) {
    if (!byId(id).hidden) [byId(id).hidden, closed] = [true, true];
  }
  const menu = byId('file-menu') as HTMLDetailsElement;
  if (menu.open) [menu.open, closed] = [false, true];
  const root = studio();
  if (root.classList.contains('sidebar-open') && !root.classList.contains('sidebar-pinned'))
    [closed] = [true, root.classList.remove('sidebar-open')];
  return closed;
}

export function closePanels(): boolean {
  const closed = closePopovers();
  if (studio().classList.contains('inspector-open')) {
    closeInspector();
    return true;
  }
  return closed;
}

/**
 * A press in the editor area outside the chrome closes open popovers and panels; a press on the
 * canvas that closed one goes no further, unless only the inspector was closed — or the magnet
 * presets, whose hint invites that very click to place the picked magnet.
 */
function closeOnOutsidePress(): void {
  const editor = byId('editor');
  const paper = byId('paper');
  document.addEventListener('pointerdown', (event) => {
    const target = event.target as Element;
    if (!editor.contains(target) || target.closest('.chrome')) return;
    const magnets = byId('magnet-popover');
    const placing = !magnets.hidden;
    magnets.hidden = true;
    const closed = closePopovers() && !placing;
    if (studio().classList.contains('inspector-open')) closeInspector();
    if (closed && paper.contains(target)) {
      event.preventDefault();
      event.stopPropagation();
    }
  }, { capture: true });
}
