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
      if (!set) listeners.set(event, (set = new Set()));
      set.add(handler);
      return () => set.delete(handler);
    },
    dispatch(event: string, payload: unknown): void {
      for (const handler of [...(listeners.get(event) ?? [])]) {
        try {
          handler(payload);
        } catch (error) {
          console.error(error);
        }
      }
    },
    window(op: string, args: Record<string, unknown> = {}): void {
      handlers.quillaryWindow.postMessage(JSON.stringify({ op, ...args }));
    },
  });
  Object.defineProperty(window, '__quillary', { value: api, enumerable: false, configurable: false, writable: false });
})();
