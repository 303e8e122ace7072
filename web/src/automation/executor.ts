// The tool executor: carries out the tools an assistant's call forwards to the editor, through the
// editor's own operations, so each change is an undo step and is saved like a user's edit.
import { type FabricObject, Point, type TMat2D } from 'fabric';
import { type Arguments, argumentsOf, clamp, isTrue, numberArg, textArg } from './arguments';
import { buildElement } from './elements';
import { createFlowchart } from './flowchart';
import type { ShowStatus } from '../show/controller';
import type { AutomationHost, Viewport } from './host';
import { bodyOf, isConnector, isConnectorLabel, isFlowNode, summarise } from './summary';

export const PAPERS = ['paper', 'grid', 'white', 'watercolor', 'linen', 'kraft', 'engineering', 'blueprint', 'slate'];

type Tool = (host: AutomationHost, args: Arguments) => Promise<unknown> | unknown;

const viewportOf = (host: AutomationHost): Viewport => {
  const vt = host.viewTransform();
  return { zoom: vt[0], x: vt[4], y: vt[5] };
};

const field = (object: FabricObject, key: string): unknown => (object as unknown as Record<string, unknown>)[key];
const idOf = (object: FabricObject): unknown => field(object, 'sketchloomId');

const tools: Record<string, Tool> = {
  async canvas_get_state(host, args) {
    host.ensureIds();
    const elements = host.canvas.getObjects().filter((o) => !isConnectorLabel(o)).map(summarise);
    const state: Record<string, unknown> = {
      document: { ...host.documentInfo(), background: host.background, viewport: viewportOf(host) },
      count: elements.length,
      elements,
    };
    if (isTrue(args.include_image)) {
      const image = await host.frame();
      if (image === null) throw new Error('画布截图不可用');
      Object.assign(state, { image_base64: image, image_mime: 'image/jpeg' });
    }
    return state;
  },

  canvas_add_elements(host, args) {
    const elements = Array.isArray(args.elements) ? args.elements : [];
    if (!elements.length) throw new Error('elements 不能为空');
    host.beginEdit();
    const built: FabricObject[] = [];
    const added: FabricObject[] = [];
    for (const element of elements) {
      const objects = buildElement(host, element, built);
      built.push(...objects);
      if (objects[0]) added.push(objects[0]);
    }
    host.canvas.add(...built);
    host.commit();
    if (isTrue(args.fit_content)) host.fitDrawing();
    host.refreshStatus();
    return { added: added.map(summarise) };
  },

  canvas_update_elements(host, args) {
    const updates = Array.isArray(args.updates) ? args.updates.map(argumentsOf) : [];
    if (!updates.length) throw new Error('updates 不能为空');
    host.ensureIds();
    const byId = new Map<string, FabricObject>();
    for (const object of host.canvas.getObjects()) {
      const id = idOf(object);
      if (typeof id === 'string') byId.set(id, object);
    }
    host.beginEdit();
    const updatedIds: string[] = [];
    const active = host.canvas.getActiveObjects();
    let selectionChanged = false;
    for (const update of updates) {
      const id = textArg(update.id);
      const object = byId.get(id);
      if (!object) continue;
      const body = bodyOf(object);
      if (typeof update.angle === 'number') object.set({ angle: update.angle });
      if (typeof update.strokeWidth === 'number') {
        if (field(object, 'sketchloomKind') === 'shape') {
          const centre = object.getCenterPoint();
          body.set({ strokeWidth: update.strokeWidth });
          object.set({ sketchloomBaseWidth: update.strokeWidth } as never);
          if (body !== object) (object as { triggerLayout?: () => void }).triggerLayout?.();
          object.setPositionByOrigin(centre, 'center', 'center');
        } else body.set({ strokeWidth: update.strokeWidth });
        if (active.length > 1 && active.includes(object)) selectionChanged = true;
      }
      // Positions are in canvas coordinates even for a member of the user's multiple selection,
      // whose own left and top are relative to that selection.
      const moves = ['left', 'top', 'dx', 'dy'].some((key) => typeof update[key] === 'number');
      if (moves) {
        const at = object.getXY();
        const x = (typeof update.left === 'number' ? update.left : at.x) + (typeof update.dx === 'number' ? update.dx : 0);
        const y = (typeof update.top === 'number' ? update.top : at.y) + (typeof update.dy === 'number' ? update.dy : 0);
        object.setXY(new Point(x, y));
        if (active.length > 1 && active.includes(object)) selectionChanged = true;
      }
      if (typeof update.opacity === 'number') object.set({ opacity: update.opacity });
      if (typeof update.stroke === 'string') {
        body.set({ stroke: update.stroke });
        if (!isText(object)) object.set({ sketchloomColorToken: null } as never);
        if (body !== object) body.set({ sketchloomColorToken: null } as never);
        object.set({ dirty: true });
      }
      if (typeof update.fill === 'string') {
        if (isText(object) && !isFlowNode(object)) object.set({ sketchloomColorToken: null } as never);
        body.set({ fill: update.fill === 'transparent' ? '' : update.fill, sketchloomFillToken: null } as never);
        object.set({ dirty: true });
      }
      if (typeof update.text === 'string') {
        if (isFlowNode(object) || isConnector(object)) host.diagram?.setTitle(object, update.text);
        else if (isText(object)) object.set({ text: update.text } as never);
      }
      object.setCoords();
      updatedIds.push(id);
    }
    if (selectionChanged) (host.canvas.getActiveObject() as { triggerLayout?: () => void } | undefined)?.triggerLayout?.();
    host.diagram?.rerouteAll();
    host.commit();
    host.refreshStatus();
    return { updatedIds };
  },

  canvas_delete_elements(host, args) {
    if (isTrue(args.clear_all)) {
      const cleared = host.canvas.getObjects().length;
      if (cleared) host.clearCanvas();
      host.refreshStatus();
      return { cleared };
    }
    if (!Array.isArray(args.ids)) throw new Error('请提供 ids 或将 clear_all 设为 true');
    const ids = new Set(args.ids.map((id) => textArg(id)));
    const targets = host.canvas.getObjects().filter((o) => ids.has(String(idOf(o))));
    if (targets.length) {
      host.beginEdit();
      host.canvas.remove(...targets);
      host.canvas.discardActiveObject();
      host.commit();
    }
    host.refreshStatus();
    return { deletedCount: targets.length };
  },

  async canvas_history(host, args) {
    const action = textArg(args.action, 'undo');
    const steps = clamp(Math.trunc(numberArg(args.steps) ?? 1), 1, 20);
    // The steps actually taken: an empty history or a step that could not land ends the run.
    let taken = 0;
    while (taken < steps && (await (action === 'redo' ? host.redo() : host.undo()))) taken += 1;
    host.refreshStatus();
    return { action, steps: taken };
  },

  canvas_set_view(host, args) {
    if (typeof args.background === 'string') {
      if (!PAPERS.includes(args.background)) throw new Error('Unsupported canvas background');
      host.setBackground(args.background);
    }
    if (isTrue(args.reset_zoom)) host.setViewTransform([1, 0, 0, 1, 0, 0]);
    else if (typeof args.zoom === 'number' && Number.isFinite(args.zoom)) {
      const vt = host.viewTransform();
      const zoom = clamp(args.zoom, 0.1, 8);
      host.setViewTransform([zoom, 0, 0, zoom, vt[4], vt[5]] as TMat2D);
    }
    if (isTrue(args.fit_content)) host.fitDrawing();
    return { background: host.background, viewport: viewportOf(host) };
  },

  flowchart_create: (host, args) => createFlowchart(host, args),

  async file_manage(host, args) {
    const action = textArg(args.action);
    if (action === 'new') {
      await host.newDocument();
      return { action, document: host.documentInfo() };
    }
    if (action === 'open') {
      const path = textArg(args.path);
      if (!path) throw new Error('open 需要提供 path');
      const opened = await host.openDocument(path);
      return { action, opened, document: host.documentInfo() };
    }
    if (action === 'save') {
      // The published tool description names the target "save_as_path": honour it when "path" is absent.
      const given = [args.path, args.save_as_path].find((p) => typeof p === 'string' && p.trim() !== '') as string | undefined;
      if (given) {
        const path = await host.saveDocumentTo(given.trim());
        return { action, path, document: host.documentInfo() };
      }
      const path = await host.saveDocument();
      return { action, path, document: host.documentInfo() };
    }
    throw new Error(`不支持的 file_manage action: ${action}`);
  },

  async live_list_displays(host) {
    const displays = await host.displays();
    return { displays: displays.map((display, index) => ({ ...argumentsOf(display), index })) };
  },

  async live_control(host, args) {
    const action = textArg(args.action, 'status');
    const show = host.show;
    const status = (): ShowStatus => show?.status() ?? { active: false, paused: false, mode: null, invitation: null };
    switch (action) {
      case 'status':
        return status();
      case 'start': {
        if (!show) throw new Error('演示功能尚未就绪');
        const requested = textArg(args.mode, 'local');
        const mode = requested === 'lan' || requested === 'screen' ? requested : 'local';
        const screen = typeof args.screen_index === 'number' ? args.screen_index : null;
        if (!status().active) await show.start(mode, mode === 'screen' ? screen ?? 0 : null);
        return status();
      }
      case 'pause':
      case 'resume':
        if (status().active) show?.setPaused(action === 'pause');
        return status();
      case 'stop':
        if (status().active) await show?.stop();
        return status();
      default:
        throw new Error(`不支持的 live_control action: ${action}`);
    }
  },
};

const isText = (object: FabricObject): boolean => typeof field(object, 'text') === 'string';

/** Runs one forwarded tool; throws an Error whose message is the tool's error text. */
export async function executeTool(host: AutomationHost, tool: string, args: unknown): Promise<unknown> {
  const run = Object.hasOwn(tools, tool) ? tools[tool] : undefined;
  if (!run) throw new Error(`前端不支持的 MCP 工具: ${tool}`);
  return run(host, argumentsOf(args));
}
