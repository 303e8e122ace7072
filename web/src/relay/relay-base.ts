// Where a relay may be: HTTPS anywhere, plain HTTP only on this machine (the owner token and the
// room's traffic must not cross a network in the clear).
const LOOPBACK = /^(127(?:\.\d{1,3}){3}|\[::1\]|localhost)$/i;

export function relayBaseAllowed(base: string): boolean {
  let url: URL;
  try {
    url = new URL(base);
  } catch {
    return false;
  }
  if (url.protocol === 'https:') return true;
  return url.protocol === 'http:' && LOOPBACK.test(url.hostname);
}
