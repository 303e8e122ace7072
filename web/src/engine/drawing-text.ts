// The drawing's text as files and undo steps hold it, kept per picture version so that an unchanged
// picture is not serialised again, and written between frames ahead of the next save or undo step.
import { CUSTOM_KEYS, canvasJson, envelopeFields, normaliseIdentities } from './document';
import { type CanvasPieces, canvasPieces, joinPieces, writeCanvasText } from './canvas-text';
import { type DocumentText, SavedText } from './saved-text';
import type { SceneCanvas } from './scene-canvas';

export class DrawingText {
  private readonly savedText = new SavedText();
  /** The drawing's text being written between frames, for one picture version. */
  private textJob: { version: number; done: Promise<void> } | null = null;

  constructor(private readonly canvas: SceneCanvas) {}

  /** The canvas as an undo step keeps it: its text in pieces shared with the steps before. */
  historyState(): CanvasPieces {
    const version = this.canvas.pictureVersion;
    const kept = this.savedText.piecesOf(version);
    if (kept) return kept;
    normaliseIdentities(this.canvas.getObjects());
    const pieces = canvasPieces(this.canvas.jsonParts([...CUSTOM_KEYS]));
    this.savedText.keep(version, { json: joinPieces(pieces), bytes: null, pieces });
    return pieces;
  }

  /** See CanvasEngine.documentText. */
  document(paper: string, documentId?: string, fresh = false): DocumentText {
    if (fresh) this.savedText.drop();
    const fields = envelopeFields(this.canvas, paper);
    return this.savedText.document(this.canvas.pictureVersion, () => canvasJson(this.canvas), fields, documentId);
  }

  /** See CanvasEngine.prepareText. */
  prepare(): Promise<void> {
    const version = this.canvas.pictureVersion;
    if (this.savedText.holds(version)) return Promise.resolve();
    if (this.textJob?.version === version) return this.textJob.done;
    normaliseIdentities(this.canvas.getObjects());
    const parts = this.canvas.jsonParts([...CUSTOM_KEYS]);
    const done: Promise<void> = writeCanvasText(parts, () => this.canvas.pictureVersion === version)
      .then((text) => {
        if (text && this.canvas.pictureVersion === version) this.savedText.keep(version, text);
      })
      .finally(() => {
        if (this.textJob?.done === done) this.textJob = null;
      });
    this.textJob = { version, done };
    return done;
  }
}
