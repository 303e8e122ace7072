// The one place the engine reaches the document model (load checks, migrations, snapshot).
export { type CanvasExtras, loadDocument, type LoadResult } from '../model/load';
export { normaliseIdentities } from '../model/ids';
export { snapshot } from '../model/snapshot';
export type { DocumentEnvelope as Envelope, Viewport } from '../model/types';
