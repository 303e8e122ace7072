// Types of the independent viewer for the page tests that use it.
export declare const PAIRING_LABEL: string;
export declare const FRAME_LABEL: string;
export declare function linkProof(secret: string, text: string): string;
export declare function linkSecret(link: string): string;
export declare function open(key: CryptoKey, sealed: Uint8Array, associated: string): Promise<Uint8Array>;
export declare function parseFrame(plain: Uint8Array): { gzipped: boolean; update: any };
export declare class ViewerDecoder {
  publicKey: string;
  updates: any[];
  scene: any;
  assets: Map<string, string>;
  revision: number;
  room: { roomId: string; viewerId: string; hostKey: string } | null;
  static create(secret?: string): Promise<ViewerDecoder>;
  joinRequest(): Promise<Record<string, string>>;
  admit(welcome: { keyBox: string; proof?: string }): Promise<void>;
  receive(chunk: Uint8Array): Promise<any>;
  apply(update: any): void;
  resolved(): any;
}
