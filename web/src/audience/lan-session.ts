// The viewer's token and id on the local-network page: the token comes from the link's fragment
// (then leaves the address bar), both are kept for this browser tab only.
const TOKEN_KEY = 'quillary-lan-token';
const VIEWER_KEY = 'quillary-lan-viewer';

const freshId = (): string => [...crypto.getRandomValues(new Uint8Array(16))].map((b) => b.toString(16).padStart(2, '0')).join('');

export function lanSession(): { token: string; viewerId: string } {
  const fragment = decodeURIComponent(location.hash.replace(/^#/, ''));
  let storage: Storage | null = null;
  try {
    storage = sessionStorage;
    storage.getItem(TOKEN_KEY);
  } catch {
    storage = null;
  }
  if (!storage) return { token: fragment, viewerId: freshId() };
  if (fragment) {
    storage.setItem(TOKEN_KEY, fragment);
    history.replaceState(history.state, '', location.pathname + location.search);
  }
  const token = fragment || storage.getItem(TOKEN_KEY) || '';
  let viewerId = storage.getItem(VIEWER_KEY);
  if (!viewerId) {
    viewerId = freshId();
    storage.setItem(VIEWER_KEY, viewerId);
  }
  return { token, viewerId };
}
