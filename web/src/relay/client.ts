// The host side of a public relay room: creates the room, keeps its WebSocket, admits viewers with
// key boxes and streams the scene as sealed, chunked frames. Nothing here touches the DOM, so it
// runs wherever WebCrypto, fetch and a WebSocket exist.
import type { ViewerComment } from '../scene/comment-overlay';
import { AdmissionBatcher } from './admission';
import { type Identity, keyBox, makeContentKey, makeIdentity, pairKey, seal } from './crypto';
import { SceneDiffer } from './differ';
import { chunkFrame, encodeFrame } from './frame-codec';
import { admitProof, makeRoomSecret, verifyJoin } from './join-proof';
import { LIMITS, PROTOCOL, frameContext, roomLink } from './protocol';
import { relayBaseAllowed } from './relay-base';
import { CommentGate } from './comment-gate';
import type { RelayScene } from './scene';

export interface RelayState {
  code: string;
  /** The room link, or empty text without a room. */
  invitation: string;
  viewers: number;
  maxViewers: number;
  paused: boolean;
  freeView: boolean;
  locked: boolean;
}

/** What the client needs of the page that hosts it. */
export interface RelayHost {
  /** The service's base URL, without a trailing "/". */
  base: string;
  readScene(): Promise<RelayScene>;
  text(key: string, values?: Record<string, string | number>): string;
  stateChanged(state: RelayState): void;
  commentReceived(comment: ViewerComment): void;
  /** The socket closed while the room was live. */
  fatal(message: string): void;
}

interface Room {
  roomId: string;
  ownerToken: string;
  code: string;
  /** Made here, carried only in the link's fragment: what viewers prove they hold. */
  secret: string;
}

type Message = Record<string, unknown>;

const FRAME_INTERVAL_MS = 180;
const CHUNK_PAUSE_MS = 100;
const CHUNKS_PER_PAUSE = 4;
const OPEN = 1;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const text = (value: unknown): value is string => typeof value === 'string';

export class RelayClient {
  private ws: WebSocket | null = null;
  private room: Room | null = null;
  private identity: Identity | null = null;
  private roomKey: CryptoKey | null = null;
  private stopped = true;
  private ready = false;
  private paused = false;
  private freeView = false;
  private locked = false;
  private viewers = 0;
  private maxViewers = 80;
  private generation = 0;
  private frameTimer: ReturnType<typeof setInterval> | null = null;
  private sequence = 0;
  private changed = false;
  private needsReset = true;
  private frameBusy = false;
  private gzipAllowed = false;
  private chain: Promise<void> = Promise.resolve();
  private differ = new SceneDiffer();
  private readonly batcher = new AdmissionBatcher((entries) => this.send({ type: 'acceptBatch', entries }));
  /** Viewers whose key box is being made, with their latest request; one that leaves meanwhile is not queued. */
  private readonly requested = new Map<string, number>();
  private requests = 0;
  private readonly comments = new CommentGate();
  private starting: { resolve(): void; reject(error: Error): void } | null = null;

  constructor(private readonly host: RelayHost) {}

  get active(): boolean {
    return !this.stopped;
  }

  getState(): RelayState {
    const code = this.room?.code ?? '';
    return {
      code,
      invitation: this.room ? roomLink(this.host.base, code, this.room.secret) : '',
      viewers: this.viewers,
      maxViewers: this.maxViewers,
      paused: this.paused,
      freeView: this.freeView,
      locked: this.locked,
    };
  }

  /** Opens a room of the given size; resolves once the service says it is live. */
  async start(roomSize = 80): Promise<RelayState> {
    if (!this.stopped) return this.getState();
    // The owner token and the frames must not travel in the clear.
    if (!relayBaseAllowed(this.host.base)) throw new Error(this.host.text('present.connectFailed'));
    Object.assign(this, { stopped: false, ready: false, paused: false, freeView: false, locked: false, viewers: 0 });
    Object.assign(this, { maxViewers: roomSize, sequence: 0, changed: true, needsReset: true, gzipAllowed: false });
    this.differ = new SceneDiffer();
    this.comments.reset();
    const generation = ++this.generation;
    try {
      await this.connect(generation);
      this.current(generation);
    } catch (error) {
      const overtaken = generation !== this.generation || this.stopped;
      if (!overtaken) this.stop();
      throw overtaken ? new Error(this.host.text('present.cancelled')) : error;
    }
    return this.getState();
  }

  stop(): void {
    if (this.stopped) return;
    this.stopped = true;
    this.generation += 1;
    this.batcher.clear();
    this.requested.clear();
    if (this.frameTimer) clearInterval(this.frameTimer);
    this.frameTimer = null;
    this.starting?.reject(new Error(this.host.text('present.cancelled')));
    this.starting = null;
    this.send({ type: 'end' });
    try {
      this.ws?.close();
    } catch {
      // closing a socket that never opened may throw; it is gone either way
    }
    [this.ws, this.room, this.roomKey, this.identity, this.ready] = [null, null, null, null, false];
  }

  setPaused(flag: boolean): void {
    this.paused = flag;
    this.send({ type: 'pause', value: flag });
    if (!flag) this.pushScene(true);
  }

  setFreeView(flag: boolean): void {
    this.freeView = flag;
    this.send({ type: 'free', value: flag });
  }

  setLocked(flag: boolean): void {
    this.locked = flag;
    this.send({ type: 'lock', value: flag });
  }

  sendComment(input: string, danmaku = true): void {
    const body = this.comments.clip(input);
    if (!body || !this.ws) return;
    const author = this.host.text('present.host');
    this.comments.sent(body, author);
    this.send({ type: 'comment', text: body, danmaku, author });
  }

  /** The canvas changed; the next tick of the frame loop sends it. */
  notifyChanged(): void {
    this.changed = true;
  }

  /** Sends a frame now if one is due (always when `full` is asked). */
  pushScene(full: boolean): void {
    if (full) this.needsReset = true;
    if (this.stopped || !this.ready || this.paused || this.frameBusy || !this.ws || !this.room) return;
    if (!this.needsReset && !this.changed) return;
    const reset = this.needsReset;
    this.needsReset = false;
    this.frameBusy = true;
    this.changed = false;
    const generation = this.generation;
    this.chain = this.chain
      .then(() => this.sendFrame(generation, reset))
      .catch(() => {
        this.needsReset = true;
      })
      .finally(() => {
        this.frameBusy = false;
      });
  }

  /** Throws "cancelled" when a stop or a new start overtook the work of this generation. */
  private current(generation: number): void {
    if (generation !== this.generation || this.stopped) throw new Error(this.host.text('present.cancelled'));
  }

  private async connect(generation: number): Promise<void> {
    const [identity, roomKey] = await Promise.all([makeIdentity(), makeContentKey()]);
    this.current(generation);
    [this.identity, this.roomKey] = [identity, roomKey];
    const room = { ...(await this.createRoom(identity.publicKey)), secret: makeRoomSecret() };
    this.current(generation);
    this.room = room;
    await new Promise<void>((resolve, reject) => {
      this.starting = { resolve, reject };
      const url = new URL(`${this.host.base}/api/presentation/connect`);
      url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
      url.searchParams.set('room', room.roomId);
      const ws = new WebSocket(url.toString());
      ws.binaryType = 'arraybuffer';
      this.ws = ws;
      const failStart = (key: string) => {
        this.starting?.reject(new Error(this.host.text(key)));
        this.starting = null;
      };
      ws.onopen = () => this.send({ type: 'host', token: room.ownerToken, protocol: PROTOCOL });
      ws.onmessage = (event) => this.receive(generation, event.data);
      ws.onerror = () => {
        if (generation === this.generation && !this.ready) failStart('present.connectFailed');
      };
      ws.onclose = () => {
        if (generation !== this.generation) return;
        if (!this.ready) failStart('present.disconnected');
        else if (!this.stopped) this.host.fatal(this.host.text('present.disconnected'));
      };
    });
  }

  private async createRoom(publicKey: string): Promise<Omit<Room, 'secret'>> {
    let response: Response;
    try {
      response = await fetch(`${this.host.base}/api/presentation/create`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ publicKey, autoApprove: true, protocol: PROTOCOL, maxViewers: this.maxViewers }),
        cache: 'no-store',
      });
    } catch {
      throw new Error(this.host.text('present.connectFailed'));
    }
    const failed = () => new Error(this.host.text('present.roomFailed', { status: response.status }));
    if (!response.ok) throw failed();
    const answer = (await response.json().catch(() => null)) as Message | null;
    const { roomId, ownerToken, code, maxViewers } = answer ?? {};
    if (!text(roomId) || !text(ownerToken) || !text(code) || code.length < 4) throw failed();
    if (typeof maxViewers === 'number') this.maxViewers = maxViewers;
    return { roomId, ownerToken, code };
  }

  private send(message: Message): void {
    if (this.ws?.readyState === OPEN) this.ws.send(JSON.stringify(message));
  }

  private receive(generation: number, data: unknown): void {
    if (generation !== this.generation || !text(data)) return;
    let message: Message;
    try {
      message = JSON.parse(data);
    } catch {
      return;
    }
    if (typeof message !== 'object' || message === null) return;
    switch (message.type) {
      case 'ready':
        return this.live();
      case 'state':
        return this.takeState(message);
      case 'request':
        if (text(message.viewerId)) void this.admit(generation, message.viewerId, message.publicKey, message.proof);
        return;
      case 'left':
        if (text(message.viewerId)) {
          this.requested.delete(message.viewerId);
          this.batcher.remove(message.viewerId);
        }
        return;
      case 'refresh':
        return this.pushScene(true);
      case 'comment':
        return this.takeComment(message);
    }
  }

  private live(): void {
    this.ready = true;
    this.changed = true;
    this.starting?.resolve();
    this.starting = null;
    if (!this.frameTimer) this.frameTimer = setInterval(() => this.pushScene(false), FRAME_INTERVAL_MS);
    this.pushScene(true);
  }

  /**
   * The service's counts. Pause, free view and lock are the presenter's: a state that lacks them,
   * or that crossed the presenter's own change on the way, must not undo what the presenter set.
   */
  private takeState(message: Message): void {
    if (typeof message.viewers === 'number' && Number.isFinite(message.viewers)) this.viewers = message.viewers;
    if (typeof message.maxViewers === 'number' && Number.isFinite(message.maxViewers)) this.maxViewers = message.maxViewers;
    this.gzipAllowed = message.gzip === true;
    this.host.stateChanged(this.getState());
  }

  private takeComment(message: Message): void {
    const comment = this.comments.take(message, Date.now(), this.host.text('present.viewer'));
    if (comment) this.host.commentReceived(comment);
  }

  /** A key box only for a viewer that proves it holds the room link's secret. */
  private async admit(generation: number, viewerId: string, publicKey: unknown, proof: unknown): Promise<void> {
    const { identity, roomKey, room } = this;
    const request = ++this.requests;
    this.requested.set(viewerId, request);
    // A box queued for an earlier request of this viewer is for a key it no longer uses.
    this.batcher.remove(viewerId);
    const latest = () => generation === this.generation && this.requested.get(viewerId) === request;
    try {
      if (!identity || !roomKey || !room || !text(publicKey)) throw new Error('no room');
      if (!(await verifyJoin(room.secret, room.roomId, viewerId, publicKey, proof))) throw new Error('Invalid proof');
      const pair = await pairKey(identity.privateKey, publicKey, room.roomId, viewerId);
      const box = await keyBox(roomKey, pair, room.roomId, viewerId);
      const signed = await admitProof(room.secret, room.roomId, viewerId, publicKey, identity.publicKey, box);
      // A request overtaken by a newer one from the same viewer leaves the box to that one.
      if (!latest()) return;
      this.requested.delete(viewerId);
      this.batcher.add(viewerId, box, signed);
    } catch {
      if (!latest()) return;
      this.requested.delete(viewerId);
      this.send({ type: 'reject', viewerId });
    }
  }

  private async sendFrame(generation: number, reset: boolean): Promise<void> {
    const { ws, room, roomKey } = this;
    const live = () => generation === this.generation && !this.stopped && this.ws === ws;
    if (!ws || !room || !roomKey || !live()) return;
    const scene = await this.host.readScene();
    if (!live()) return;
    const update = await this.differ.next(scene, this.sequence + 1, reset);
    if (!update || !live()) return;
    const plain = await encodeFrame(update, this.gzipAllowed);
    if (!live()) return;
    this.sequence = update.revision;
    const sealed = await seal(roomKey, plain, frameContext(room.roomId, update.revision));
    if (!live()) return;
    const chunks = chunkFrame(update.revision, sealed);
    for (const [index, chunk] of chunks.entries()) {
      if (!live()) return;
      if (this.paused || ws.bufferedAmount > LIMITS.bufferedBytes) {
        // A congested or paused stream starts over with a full scene rather than a backlog.
        this.needsReset = true;
        return;
      }
      ws.send(chunk);
      if ((index + 1) % CHUNKS_PER_PAUSE === 0 && index + 1 < chunks.length) await wait(CHUNK_PAUSE_MS);
    }
  }
}
