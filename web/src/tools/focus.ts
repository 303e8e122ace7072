// Whether keys and pastes belong to something being typed into rather than to the tools.
import type { Canvas } from 'fabric';

/** A text field, select or editable element of the page. */
export const inTextField = (target: EventTarget | null): boolean =>
  target instanceof HTMLElement && (target.isContentEditable || ['INPUT', 'SELECT', 'TEXTAREA'].includes(target.tagName));

/** A text on the canvas in editing. */
export const editingText = (canvas: Canvas): boolean =>
  (canvas.getActiveObject() as { isEditing?: boolean } | undefined)?.isEditing === true;
