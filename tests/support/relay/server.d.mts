// Types of the test relay for the page tests that use it.
import type { ViewerDecoder } from './viewer.mjs';

export interface TestRoom {
  roomId: string;
  ownerToken: string;
  code: string;
  request: Record<string, unknown>;
  messages: Record<string, any>[];
  chunks: number;
  host: unknown;
  paused: boolean;
  freeView: boolean;
  locked: boolean;
  ready(): void;
}

export interface TestViewer {
  decoder: ViewerDecoder;
  admitted: Promise<Record<string, string>>;
  closed: Promise<number>;
  comments: Record<string, any>[];
  states: Record<string, any>[];
  errors: unknown[];
  comment(text: string, author: string): void;
  send(message: Record<string, unknown>): void;
  leave(): void;
}

export interface TestRelay {
  base: string;
  rooms: Map<string, TestRoom>;
  holdReady: boolean;
  room(id?: string): TestRoom | undefined;
  dropHost(roomId?: string): void;
  join(roomId: string, options?: { join?: boolean; secret?: string }): Promise<TestViewer>;
  close(): Promise<void>;
}

export declare function startRelay(options?: { gzip?: boolean; status?: number | null; holdReady?: boolean }): Promise<TestRelay>;
export declare function joinRoom(base: string, roomId: string, options?: { join?: boolean; secret?: string }): Promise<TestViewer>;
export declare const WebSocket: any;
