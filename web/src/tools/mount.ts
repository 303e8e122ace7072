// Puts the tools on the editor page: dock buttons, shortcuts, paste, rulers, the zoom read-out and
// the on-screen paper following the view. The engine supplies its host; the page its elements.
import { BRUSHES, brushForKey } from './brushes';
import type { EngineHost } from './host';
import { editingText, inTextField } from './focus';
import { mountMagnetPopover, titleMagnetPresets } from './magnet-popover';
import { Rulers } from './rulers';
import { type ToolName, isTool, toolForKey } from './tool-keys';
import { Tools } from './tools';
import { ViewController } from './view';
import { zoomLabel } from './view-math';

export interface ToolElements {
  /** The element that holds the canvas and receives wheel and pointer gestures. */
  area: HTMLElement;
  /** Buttons carrying `data-tool`. */
  dock: HTMLElement;
  magnetList?: HTMLElement | null;
  /** The flowchart popover: node, line and arrow tools carrying `data-tool`. */
  flowPopover?: HTMLElement | null;
  rulerX?: HTMLCanvasElement | null;
  rulerY?: HTMLCanvasElement | null;
  zoomReadout?: HTMLElement | null;
}

export interface MountedTools {
  tools: Tools;
  view: ViewController;
  rulers: Rulers | null;
  /** Handles a tool, brush or view shortcut; true when the key was used. */
  handleKey(event: KeyboardEvent): boolean;
  /** Pastes an image from a clipboard event or the system clipboard; false when the paste is not the canvas's. */
  handlePaste(event: ClipboardEvent): boolean;
  /** Re-writes the titles the tools build (pen, magnet presets) after a language change. */
  retitle(): void;
}

/**
 * An image on the system clipboard. WebKitGTK hands copied pictures (screenshots, images copied
 * in other apps) to the paste event only as clipboard items, not as files.
 */
async function clipboardImage(): Promise<Blob | null> {
  try {
    for (const item of await navigator.clipboard.read()) {
      const type = item.types.find((t) => t.startsWith('image/'));
      if (type) return await item.getType(type);
    }
  } catch {
    // No clipboard access or nothing readable: nothing to paste.
  }
  return null;
}

export function mountTools(
  host: EngineHost,
  elements: ToolElements,
  options: { storage?: Pick<Storage, 'getItem' | 'setItem'>; defaultWidth?: number; dialogOpen?: () => boolean; busy?: () => boolean } = {},
): MountedTools {
  const storage = options.storage ?? localStorage;
  const tools = new Tools(host, storage, options.defaultWidth);
  const view = new ViewController(host, tools, elements.area, options.dialogOpen);
  const rulers = elements.rulerX && elements.rulerY ? new Rulers(elements.rulerX, elements.rulerY, elements.area, storage) : null;

  const flowTools = (tool: string) => tool.startsWith('flow-') || tool === 'line';
  const showTool = () => {
    for (const button of elements.dock.querySelectorAll<HTMLElement>('[data-tool]')) {
      button.classList.toggle('active', button.dataset.tool === tools.tool);
      if (button.dataset.tool === 'pen') button.title = tools.penTitle();
    }
    for (const button of elements.flowPopover?.querySelectorAll<HTMLElement>('[data-tool]') ?? []) {
      button.classList.toggle('active', button.dataset.tool === tools.tool);
    }
    elements.dock.querySelector('[data-action="magnets"]')?.classList.toggle('active', tools.tool === 'magnet');
    elements.dock.querySelector('[data-action="flowchart"]')?.classList.toggle('active', flowTools(tools.tool));
    elements.dock.querySelector('[data-action="mindmap"]')?.classList.toggle('active', tools.tool === 'mindmap');
  };
  const setTool = (tool: ToolName) => {
    tools.setTool(tool);
    showTool();
  };
  window.addEventListener('sketchloom:tool', showTool);
  elements.dock.addEventListener('click', (e) => {
    const tool = (e.target as Element).closest<HTMLElement>('[data-tool]')?.dataset.tool;
    if (isTool(tool)) setTool(tool);
  });
  elements.flowPopover?.addEventListener('click', (e) => {
    const tool = (e.target as Element).closest<HTMLElement>('[data-tool]')?.dataset.tool;
    if (!isTool(tool)) return;
    setTool(tool);
    elements.flowPopover?.setAttribute('hidden', '');
  });

  view.onView = (v) => {
    if (elements.zoomReadout) elements.zoomReadout.textContent = zoomLabel(v[0]);
    rulers?.redraw(v);
  };
  new ResizeObserver(() => rulers?.redraw(view.view)).observe(elements.area);
  window.addEventListener('sketchloom:background', () => rulers?.redraw(view.view));
  // Ruler colours come from the theme.
  new MutationObserver(() => rulers?.redraw(view.view)).observe(document.documentElement, {
    attributes: true,
    attributeFilter: ['data-appearance', 'data-chrome-theme'],
  });

  if (elements.magnetList) {
    mountMagnetPopover(elements.magnetList, elements.area, tools, host.t, {
      picked: showTool,
      placed: () => {
        showTool();
        elements.magnetList?.closest<HTMLElement>('.popover')?.setAttribute('hidden', '');
      },
    });
  }
  showTool();

  const handleKey = (e: KeyboardEvent): boolean => {
    if (inTextField(e.target) || options.dialogOpen?.() || editingText(host.canvas)) return false;
    const command = e.ctrlKey || e.metaKey;
    if (command && !e.altKey) {
      if (e.shiftKey && e.key.toLowerCase() === 'r') {
        rulers?.toggle();
        rulers?.redraw(view.view);
        return true;
      }
      if (e.key === '+' || e.key === '=') return view.zoomIn(), true;
      if (e.key === '-') return view.zoomOut(), true;
      if (e.key === '0') return view.resetZoom(), true;
      return false;
    }
    if (e.altKey) return false;
    if (e.key === 'f' || e.key === 'F' || e.key === '!') return view.fitContent(), true;
    const kind = e.shiftKey ? null : brushForKey(e.key);
    if (kind && BRUSHES[kind]) {
      tools.setBrushKind(kind, true);
      showTool();
      return true;
    }
    const tool = toolForKey(e.key, e.shiftKey);
    if (!tool) return false;
    setTool(tool);
    return true;
  };

  const handlePaste = (e: ClipboardEvent): boolean => {
    if (inTextField(e.target) || options.busy?.()) return false;
    const file = [...(e.clipboardData?.files ?? [])].find((f) => f.type.startsWith('image/'));
    e.preventDefault();
    // The drawing is the one shown now, even though reading the clipboard takes a moment.
    void tools.pasteImage(file ?? clipboardImage());
    return true;
  };

  const retitle = () => {
    showTool();
    if (elements.magnetList) titleMagnetPresets(elements.magnetList, host.t);
  };

  return { tools, view, rulers, handleKey, handlePaste, retitle };
}
