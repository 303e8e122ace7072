// What the tools need from the canvas engine: the canvas, one undo step per edit, the current
// drawing style and the device pixel ratio. The engine implements it; tests use a small stand-in.
import type { Canvas, FabricObject } from 'fabric';

export interface TextStyle {
  fontFamily: string;
  fontSize: number;
  fontWeight: string;
  fontStyle: string;
  underline: boolean;
  lineHeight: number;
  textAlign: string;
  textBackgroundColor: string;
}

export interface DrawingStyle {
  colour: string;
  /** Palette token the colour follows, or null for a custom colour. */
  token: string | null;
  width: number;
  fill: string;
  /** Whether shapes hide their outline. */
  outlineHidden: boolean;
  text: TextStyle;
}

/** What the engine gives the tools. */
export interface EngineHost {
  readonly canvas: Canvas;
  /** Takes the undo snapshot before an edit starts (a gesture may end without a commit). */
  beginEdit(): void;
  /** Ends an edit as one undo step: identities normalised, change reported. */
  commit(): void;
  /** Reports a view change (redraws and marks the document changed). */
  viewChanged(): void;
  devicePixelRatio(): number;
  /** Shows a text in the page's message line. */
  message(text: string): void;
  /** A translated label. */
  t(key: string): string;
  /**
   * Adds what finishes later (a decoded stroke or image) to the drawing it was begun in: `land`
   * runs only while the canvas still holds that drawing, and document changes wait for it first.
   */
  later<T>(work: Promise<T>, land: (value: T) => void): Promise<void>;
}

/** What each tool works with: the engine plus the drawing state. */
export interface ToolHost {
  readonly canvas: Canvas;
  /** Takes the undo snapshot before an edit starts. */
  beginEdit(): void;
  /** Ends an edit as one undo step: identities normalised, change reported. */
  commit(): void;
  style(): DrawingStyle;
  devicePixelRatio(): number;
  /** Called when the engine itself switches tools (after a shape, text or magnet). */
  switchTool(tool: string): void;
  /** Shows a text in the page's message line. */
  message(text: string): void;
  /** See EngineHost.later. */
  later<T>(work: Promise<T>, land: (value: T) => void): Promise<void>;
}

/** Adds a created object, selects it when asked, and commits. */
export function addCreated(host: ToolHost, object: FabricObject, select: boolean): void {
  host.canvas.add(object);
  if (select) host.canvas.setActiveObject(object);
  host.commit();
}
