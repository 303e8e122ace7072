// The page's side of the native channel: commands (`invoke`), events (`listen`) and window control.
// A rejected invoke carries the native error text as a plain string.

export type Unlisten = () => void;

interface NativeApi {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Unlisten;
  window(op: string, args?: Record<string, unknown>): void;
}

function api(): NativeApi {
  const native = (window as unknown as { __quillary?: NativeApi }).__quillary;
  if (!native) throw 'Quillary native channel is not available';
  return native;
}

export function hasNative(): boolean {
  return typeof window !== 'undefined' && '__quillary' in window;
}

export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await api().invoke(command, args)) as T;
  } catch (error) {
    throw typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);
  }
}

export function listen<T = unknown>(event: string, handler: (payload: T) => void): Unlisten {
  return api().listen(event, handler as (payload: unknown) => void);
}

/** Window control for the calling window. */
export const currentWindow = {
  destroy: (): void => api().window('destroy'),
  close: (): void => api().window('close'),
  focus: (): void => api().window('focus'),
  setTitle: (title: string): void => api().window('set-title', { title }),
  setFullscreen: (on: boolean): void => api().window('set-fullscreen', { on }),
  /** From now on the window's close button sends "close-requested" instead of closing. */
  interceptClose: (): void => api().window('intercept-close'),
};
