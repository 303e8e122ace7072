// What the selection's operations need from the engine.
import type { Canvas } from 'fabric';
import type { ColourContext } from '../palette';
import type { ToolName } from '../tools/tool-keys';

export interface SelectionHost {
  readonly canvas: Canvas;
  /** Takes the undo snapshot before an edit. */
  beginEdit(): void;
  /** Keeps the state before an edit that may still be called off; calling the answer makes it the undo step. */
  holdEdit(): () => void;
  /** Ends an edit as one undo step. */
  commit(): void;
  colourContext(): ColourContext;
  tool(): ToolName;
  switchTool(tool: ToolName): void;
}
