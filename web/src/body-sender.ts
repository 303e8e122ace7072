// The worker that sends the bridge's request bodies (drawings and their recovery drafts, megabytes
// each): encoding the text and handing it to the request take the web view's main thread 100 ms
// and more for a large drawing, here they take none of it. Loaded from the page's own origin by
// the injected bridge, which falls back to sending itself where no worker can be started.
interface Job {
  id: number;
  command: string;
  args: Record<string, unknown>;
  body: string;
}

type Answer = { id: number; reply: unknown } | { id: number; failure: string };

const scope = self as unknown as { onmessage: ((event: MessageEvent<Job>) => void) | null; postMessage(answer: Answer): void };

scope.onmessage = ({ data: { id, command, args, body } }) => {
  fetch(`/.command/${command}`, {
    method: 'POST',
    headers: { 'X-Quillary-Args': encodeURIComponent(JSON.stringify(args)) },
    body,
  })
    .then((response) => response.json())
    .then(
      (reply: unknown) => scope.postMessage({ id, reply }),
      (error: unknown) => scope.postMessage({ id, failure: error instanceof Error ? error.message : String(error) }),
    );
};
