// The viewer's token and id on the local-network page: the token comes from the link's fragment
// (then leaves the address bar), both are kept for this browser tab only.
const TOKEN_KEY = 'quillary-lan-token';
const VIEWER_KEY = 'quillary-lan-viewer';

const freshId = (): string => [...crypto.getRandomValues(new Uint8Array(16))].map((b) => b.toString(16).padStart(2, '0')).join('');

/** The token in a link's fragment; '' when it is missing or could never be a token (it has to go
 * into a request header), which the page reports as an invalid invitation. */
function tokenOf(hash: string): string {
  let text: string;
  try {
    text = decodeURIComponent(hash.replace(/^#/, ''));
  } catch {
    return '';
  }
  return /^[\x21-\x7e]{1,256}$/.test(text) ? text : '';
}

export function lanSession(): { token: string; viewerId: string } {
  const fragment = tokenOf(location.hash);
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
