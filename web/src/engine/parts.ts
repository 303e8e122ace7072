// The parts of the canvas the engine is built from, wired to each other: the drawing tools (with
// the view), the flowchart, the selection and the style operations.
import type { SceneCanvas } from './scene-canvas';
import type { ColourContext } from '../palette';
import { Flow } from '../flow/flow';
import { Selection } from '../selection/selection';
import { Styling } from '../styling/styling';
import { type MountedTools, type ToolElements, mountTools } from '../tools/mount';

/** What the page gives the tools: its elements, message line, translations and dialog state. */
export interface ToolPage {
  elements: Omit<ToolElements, 'area'>;
  message(text: string): void;
  t(key: string): string;
  defaultWidth?: number;
  dialogOpen?: () => boolean;
}

/** What the parts ask of the engine. */
export interface PartsHost {
  canvas: SceneCanvas;
  container: HTMLElement;
  page: ToolPage;
  beginEdit(): void;
  holdEdit(): () => void;
  commit(reason?: 'view'): void;
  colourContext(): ColourContext;
  /** Whether the engine is restoring a document (the tools' own restoring is checked here too). */
  restoring(): boolean;
  later<T>(work: Promise<T>, land: (value: T) => void): Promise<void>;
  /** Told after every change of tool, once the parts have followed it. */
  toolChanged(): void;
}

export interface CanvasParts {
  tools: MountedTools;
  flow: Flow;
  selection: Selection;
  styling: Styling;
}

export function mountParts(host: PartsHost): CanvasParts {
  const { canvas, container, page } = host;
  const mounted = mountTools(
    {
      canvas,
      beginEdit: () => host.beginEdit(),
      commit: () => host.commit(),
      viewChanged: () => host.commit('view'),
      devicePixelRatio: () => devicePixelRatio || 1,
      message: page.message,
      t: page.t,
      later: (work, land) => host.later(work, land),
    },
    { area: container, ...page.elements },
    { defaultWidth: page.defaultWidth, dialogOpen: page.dialogOpen },
  );
  const tools = mounted.tools;
  const flow = new Flow({
    canvas,
    container,
    beginEdit: () => host.beginEdit(),
    commit: () => host.commit(),
    t: page.t,
    message: page.message,
    tool: () => tools.tool,
    switchTool: (tool) => tools.switchTool(tool),
    style: () => tools.style,
    restoring: () => host.restoring() || tools.restoring,
    colourContext: () => host.colourContext(),
    setView: (view) => mounted.view.setView(view),
  });
  tools.onToolChange = () => {
    flow.toolChanged();
    selection.toolChanged();
    host.toolChanged();
  };
  tools.onGesture = () => flow.cancel();
  const selection = new Selection(
    {
      canvas,
      beginEdit: () => host.beginEdit(),
      holdEdit: () => host.holdEdit(),
      commit: () => host.commit(),
      colourContext: () => host.colourContext(),
      tool: () => tools.tool,
      switchTool: (tool) => tools.switchTool(tool),
    },
    container,
  );
  const styling = new Styling({
    flow,
    selection: () => selection.operations.selection,
    beginEdit: () => host.beginEdit(),
    commit: () => host.commit(),
    colourContext: () => host.colourContext(),
    tools,
  });
  return { tools: mounted, flow, selection, styling };
}
