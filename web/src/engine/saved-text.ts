// The drawing's file text, keeping its canvas part while the picture has not changed: an autosave
// after a pan or zoom then joins strings instead of serialising every object again.
import type { CanvasJSON, DocumentEnvelope } from '../model/types';
import type { CanvasPieces, CanvasText } from './canvas-text';

export interface DocumentText {
  /** The compact file text. */
  text: string;
  /** The same text as UTF-8, for sending: its canvas part was encoded between frames when it could be. */
  bytes(): Blob;
  /** The text of its canvas part alone. */
  canvas(): string;
  /** The same as UTF-8. */
  canvasBytes(): Blob;
}

export class SavedText {
  private version = NaN;
  private json = '';
  private jsonBytes: Blob | null = null;
  private pieces: CanvasPieces | null = null;

  /**
   * The text of an envelope whose canvas part is `canvas()`, reused while `version` (a counter of
   * the picture's changes) stays the same. Keys keep the order of the envelope's serialisation.
   */
  document(version: number, canvas: () => CanvasJSON, rest: Omit<DocumentEnvelope, 'json'>, documentId?: string): DocumentText {
    if (version !== this.version) {
      this.json = JSON.stringify(canvas());
      this.version = version;
      this.jsonBytes = null;
      this.pieces = null;
    }
    const { json, jsonBytes } = this;
    const head = `{"version":${JSON.stringify(rest.version)},"json":`;
    const tail = `${rest.viewport ? `,"viewport":${JSON.stringify(rest.viewport)}` : ''},"background":${JSON.stringify(rest.background)},"updatedAt":${JSON.stringify(rest.updatedAt)}${documentId === undefined ? '' : `,"documentId":${JSON.stringify(documentId)}`}}`;
    return {
      text: head + json + tail,
      // Without the canvas part's bytes from between frames, the text is encoded when sent.
      bytes: () => new Blob([head, jsonBytes ?? json, tail]),
      canvas: () => json,
      canvasBytes: () => jsonBytes ?? new Blob([json]),
    };
  }

  /** Whether the canvas part of this picture version is kept. */
  holds(version: number): boolean {
    return version === this.version;
  }

  /** The kept canvas part in pieces, when it is of this picture version and was written so. */
  piecesOf(version: number): CanvasPieces | null {
    return version === this.version ? this.pieces : null;
  }

  /** Keeps a canvas part written elsewhere for a picture version. */
  keep(version: number, text: CanvasText): void {
    this.version = version;
    this.json = text.json;
    this.jsonBytes = text.bytes;
    this.pieces = text.pieces;
  }

  /** Forgets the kept canvas part. */
  drop(): void {
    this.version = NaN;
    this.json = '';
    this.jsonBytes = null;
    this.pieces = null;
  }
}
