// The worker that sends the bridge's request bodies (drawings and their recovery drafts, megabytes
// each): encoding the text and handing it to the request take the web view's main thread 100 ms
// and more for a large drawing, here they take none of it. Loaded from the page's own origin by
// the injected bridge, which falls back to sending itself where no worker can be started.
interface Job {
  id: number;
  command: string;
  args: Record<string, unknown>;
  body: string | Blob;
}

type Answer = { id: number; reply: unknown } | { id: number; failure: string };

const scope = self as unknown as { onmessage: ((event: MessageEvent<Job>) => void) | null; postMessage(answer: Answer): void };

const send = async ({ command, args, body }: Job): Promise<unknown> => {
  const response = await fetch(`/.command/${command}`, {
    method: 'POST',
    headers: { 'X-Quillary-Args': encodeURIComponent(JSON.stringify(args)) },
    // The scheme reads a body's bytes, not a blob's reference.
    body: typeof body === 'string' ? body : await body.arrayBuffer(),
  });
  return response.json();
};

scope.onmessage = ({ data: job }) => {
  const { id } = job;
  send(job)
    .then(
      (reply: unknown) => scope.postMessage({ id, reply }),
      (error: unknown) => scope.postMessage({ id, failure: error instanceof Error ? error.message : String(error) }),
    );
};
