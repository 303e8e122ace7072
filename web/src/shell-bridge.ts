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

  const api = Object.freeze({
    async invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
      const reply = JSON.parse(await handlers.quillary.postMessage(JSON.stringify({ command, args }))) as
        | { value: unknown }
        | { error: string };
      if ('error' in reply) throw reply.error;
      return reply.value;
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
