// Injected by the shell at document start into every application page: the command channel
// (invoke → native, answered through the message reply) and the event channel (native → dispatch).
type Handler = (payload: unknown) => void;

interface NativeHandlers {
  quillary: { postMessage(message: string): Promise<string> };
  quillaryWindow: { postMessage(message: string): void };
}

(() => {
  const handlers = (window as unknown as { webkit?: { messageHandlers?: NativeHandlers } }).webkit?.messageHandlers;
  if (!handlers) return;
  const listeners = new Map<string, Set<Handler>>();
  // Events sent before anything listened for them (a tool call or a menu command while the studio
  // is still loading) wait for their first listener instead of being lost.
  const early: { event: string; payload: unknown }[] = [];
  const EARLY_LIMIT = 64;
  const deliver = (handler: Handler, payload: unknown): void => {
    try {
      handler(payload);
    } catch (error) {
      console.error(error);
    }
  };

  type Reply = { value: unknown } | { error: string };
  const unwrap = (reply: Reply): unknown => {
    if ('error' in reply) throw reply.error;
    return reply.value;
  };
  const failure = (error: unknown): string => (error instanceof Error ? error.message : String(error));
  // Drawings cross as bytes through the page's own scheme, not as script strings: a save or a
  // recovery draft sends its text as a request body, an open collects the file's bytes once with
  // the token it was given.
  const BODY_ARGS = new Map([['save_file', 'text'], ['save_file_to_path', 'text'], ['recovery', 'text']]);
  type Body = string | Blob;
  const send = async (command: string, args: Record<string, unknown>, body: Body): Promise<Reply> => {
    const response = await fetch(`/.command/${command}`, {
      method: 'POST',
      headers: { 'X-Quillary-Args': encodeURIComponent(JSON.stringify(args)) },
      // The scheme reads a body's bytes, not a blob's reference.
      body: typeof body === 'string' ? body : await body.arrayBuffer(),
    }).catch((error: unknown) => {
      throw failure(error);
    });
    return (await response.json()) as Reply;
  };
  // A worker sends the bodies: handing it a blob costs nothing and a text one copy, while encoding
  // it for a request here would hold the page for as long as the drawing is large. Started at the
  // first body.
  type Answer = { id: number; reply: Reply } | { id: number; failure: string };
  type Job = { command: string; args: Record<string, unknown>; body: Body };
  const waiting = new Map<number, Job & { resolve(reply: Reply): void; reject(error: string): void }>();
  let sender: Worker | null | undefined;
  let jobs = 0;
  const bodySender = (): Worker | null => {
    if (sender !== undefined) return sender;
    try {
      sender = new Worker('/body-sender.js');
      sender.onmessage = ({ data }: MessageEvent<Answer>) => {
        const job = waiting.get(data.id);
        waiting.delete(data.id);
        if ('failure' in data) job?.reject(data.failure);
        else job?.resolve(data.reply);
      };
      // A worker that cannot run hands back what it holds: those bodies and later ones go from here.
      sender.onerror = () => {
        sender = null;
        for (const job of waiting.values()) send(job.command, job.args, job.body).then(job.resolve, job.reject);
        waiting.clear();
      };
    } catch {
      sender = null;
    }
    return sender;
  };
  const withBody = async (command: string, args: Record<string, unknown>, key: string): Promise<unknown> => {
    const { [key]: body, ...rest } = args;
    const worker = bodySender();
    if (!worker) return unwrap(await send(command, rest, body as Body));
    const id = ++jobs;
    const job: Job = { command, args: rest, body: body as Body };
    const reply = new Promise<Reply>((resolve, reject) => waiting.set(id, { ...job, resolve, reject }));
    worker.postMessage({ id, ...job });
    return unwrap(await reply);
  };
  const collect = async (token: string): Promise<string> => {
    const response = await fetch(`/.handout/${encodeURIComponent(token)}`).catch((error: unknown) => {
      throw failure(error);
    });
    if (!response.ok) throw `${response.status} ${await response.text()}`;
    return response.text();
  };

  const api = Object.freeze({
    async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
      const key = BODY_ARGS.get(command);
      if (key && (typeof args[key] === 'string' || args[key] instanceof Blob)) return withBody(command, args, key);
      const value = unwrap(JSON.parse(await handlers.quillary.postMessage(JSON.stringify({ command, args }))) as Reply);
      if (command === 'open_file' && value) {
        const { path, stamp, token } = value as { path: string; stamp: string; token: string };
        return { path, text: await collect(token), stamp };
      }
      return value;
    },
    listen(event: string, handler: Handler): () => void {
      let set = listeners.get(event);
      if (!set) {
        const registered = (set = new Set());
        listeners.set(event, registered);
        const waiting = early.filter((entry) => entry.event === event);
        if (waiting.length) {
          early.splice(0, early.length, ...early.filter((entry) => entry.event !== event));
          // After the caller's own set-up has run, as a later dispatch would be.
          queueMicrotask(() => waiting.forEach((entry) => [...registered].forEach((h) => deliver(h, entry.payload))));
        }
      }
      set.add(handler);
      return () => set.delete(handler);
    },
    dispatch(event: string, payload: unknown): void {
      const set = listeners.get(event);
      if (!set) {
        if (early.length >= EARLY_LIMIT) early.shift();
        early.push({ event, payload });
        return;
      }
      for (const handler of [...set]) deliver(handler, payload);
    },
    window(op: string, args: Record<string, unknown> = {}): void {
      handlers.quillaryWindow.postMessage(JSON.stringify({ op, ...args }));
    },
  });
  Object.defineProperty(window, '__quillary', { value: api, enumerable: false, configurable: false, writable: false });
})();
