// Names and paths of drawings as the page shows and suggests them.
const drawingExtension = /\.(quillary|sketchloom)$/i;

export const isDrawingPath = (path: string): boolean => drawingExtension.test(path);
export const isOpenablePath = (path: string): boolean => /\.(quillary|sketchloom|json)$/i.test(path);
export const isImagePath = (path: string): boolean => /\.(png|jpe?g|webp)$/i.test(path);

export function fileName(path: string): string {
  return path.split('/').pop() ?? path;
}

/** The display name: the file name without a drawing extension. */
export function displayName(name: string): string {
  return name.replace(drawingExtension, '');
}

/** The name suggested in the save dialog. */
export function suggestedName(name: string): string {
  return `${name.replace(/\.(json|quillary|sketchloom)$/i, '')}.quillary`;
}

/** A drawing is bound to its path only for a drawing extension and the current format. */
export function bindsToPath(path: string, document: unknown): boolean {
  return isDrawingPath(path) && (document as { version?: unknown } | null)?.version === 4;
}
