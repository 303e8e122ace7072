// What the tool executor needs from the editor. The editor page implements it over the engine,
// the documents, the show controller and the diagram tools; pieces not built yet are null.
import type { Canvas, FabricObject, TMat2D } from 'fabric';
import type { Viewport } from '../model';
import type { ShowStatus } from '../show/controller';

export type { Viewport };
import type { NodeShape, NodeStyle, Port } from './flowchart-layout';

/** The answer to saving in place a drawing that has no file yet. */
export const NO_FILE_YET = '当前画稿尚未绑定磁盘路径，请传入 path（以 .quillary 结尾）直接保存';

export interface DocumentInfo {
  name: string;
  path: string | null;
}

export interface NodeSpec {
  shape: NodeShape;
  title: string;
  width: number;
  height: number;
  centre: { x: number; y: number };
  style: NodeStyle;
}

export interface EndSpec {
  x: number;
  y: number;
  node?: FabricObject;
  port?: Port;
}

export interface ConnectorSpec {
  start: EndSpec;
  end: EndSpec;
  arrow: boolean;
  colour: string;
  width: number;
  title: string;
  /** Objects the route must avoid besides those already on the canvas. */
  obstacles: FabricObject[];
}

/** Flow nodes and connectors, built and kept up the way the diagram tools do. */
export interface DiagramOps {
  createNode(spec: NodeSpec): FabricObject;
  /** The connector and, when it has a title, its label. */
  createConnector(spec: ConnectorSpec): FabricObject[];
  /** The scene points of the connector's route, for checking what it passes. */
  routeOf(connector: FabricObject): { x: number; y: number }[];
  setTitle(object: FabricObject, title: string): void;
  /** Re-routes every connector and updates their labels. */
  rerouteAll(): void;
}

export interface ShowOps {
  status(): ShowStatus;
  start(mode: 'local' | 'screen' | 'lan', screen: number | null): Promise<void>;
  setPaused(paused: boolean): void;
  stop(): Promise<void>;
}

export interface CurrentStyle {
  colour: string;
  width: number | null;
  fontSize: number | null;
  fontFamily: string;
}

export interface AutomationHost {
  canvas: Canvas;
  ensureIds(): void;
  /** Records an undo step of the current canvas. */
  beginEdit(): void;
  /** Ends an edit: ids, connectors, labels, render, autosave. */
  commit(): void;
  /** One step back or forward; resolves whether it was taken. */
  undo(): Promise<boolean>;
  redo(): Promise<boolean>;
  clearCanvas(): void;
  readonly background: string;
  setBackground(paper: string): void;
  viewTransform(): TMat2D;
  setViewTransform(view: TMat2D): void;
  fitDrawing(): void;
  refreshStatus(): void;
  currentStyle(): CurrentStyle;
  documentInfo(): DocumentInfo;
  /** Document actions, each through the editor's one-at-a-time queue. */
  newDocument(): Promise<void>;
  /** Whether the drawing at that path now shows in the active tab. */
  openDocument(path: string): Promise<boolean>;
  /** Saves the active drawing in place and answers its path; throws when it has no file or was not written. */
  saveDocument(): Promise<string>;
  saveDocumentTo(path: string): Promise<string>;
  displays(): Promise<unknown[]>;
  /** The show frame: a JPEG of the visible canvas as base64, or null when capture is unavailable. */
  frame(): Promise<string | null>;
  diagram: DiagramOps | null;
  show: ShowOps | null;
}
