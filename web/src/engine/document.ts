// The one place the engine reaches the document model (load checks, migrations, snapshot).
export { type CanvasExtras, loadDocument, type LoadResult } from '../model/load';
export { normaliseIdentities } from '../model/ids';
export { canvasJson, envelopeFields, snapshot } from '../model/snapshot';
export { CUSTOM_KEYS, type DocumentEnvelope as Envelope, type Viewport } from '../model/types';
