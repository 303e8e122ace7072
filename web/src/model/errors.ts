// Errors of a load: whole-document errors are thrown, record errors drop one record.

export type DocumentErrorText =
  | 'Invalid document'
  | 'Unsupported document version'
  | 'Invalid canvas JSON'
  | 'Document too large';

export type RecordErrorText =
  | 'Document too complex'
  | 'Invalid geometry'
  | 'Circular document'
  | 'Invalid property'
  | 'Invalid object'
  | 'Missing object type'
  | 'Invalid object geometry'
  | 'Invalid stroke'
  | 'Invalid shape'
  | 'Unknown shape'
  | 'Invalid image'
  | 'Unknown item'
  | 'Object unavailable';

export class DocumentError extends Error {
  constructor(message: DocumentErrorText) {
    super(message);
    this.name = 'DocumentError';
  }
}

export class RecordError extends Error {
  constructor(message: RecordErrorText) {
    super(message);
    this.name = 'RecordError';
  }
}
