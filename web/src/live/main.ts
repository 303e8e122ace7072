// The viewer page of a public show, served by the relay at "/live/": the link's fragment names the
// room and carries its secret; it is taken out of the address bar at once and kept for reloads.
import { AudienceReceiver } from '../audience/receiver';
import { AudienceStage } from '../audience/stage';
import { parseRoomFragment } from '../relay/protocol';
import { FreeView } from './free-view';
import { LiveViewer } from './live-viewer';
import { liveText, pickLanguage, type LiveTextKey } from './texts';

const STORE = 'quillary-live-link';
const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
const language = pickLanguage(navigator.languages?.length ? navigator.languages : [navigator.language ?? 'en']);
const text = (key: LiveTextKey, values?: Record<string, string | number>) => liveText(language, key, values);

document.documentElement.lang = language;
document.documentElement.dir = language === 'ar' ? 'rtl' : 'ltr';
document.title = text('title');
byId('audience-stage').setAttribute('aria-label', text('stage'));
byId<HTMLInputElement>('comment-name').placeholder = text('name');
byId<HTMLInputElement>('comment-text').placeholder = text('comment');
byId('comment-send').textContent = text('send');
byId('paused').textContent = text('paused');
byId('badge').dataset.format = text('watching', { n: '{n}' });

const message = byId('status');
const say = (key: LiveTextKey | null, values?: Record<string, string | number>) => {
  message.hidden = key === null;
  if (key !== null) message.textContent = text(key, values);
  document.body.dataset.status = key ?? '';
};

/** The link's fragment, moved out of the address bar (and out of history) into this tab's storage. */
function linkFragment(): string {
  const fragment = location.hash;
  let stored = '';
  try {
    if (fragment) sessionStorage.setItem(STORE, fragment);
    stored = sessionStorage.getItem(STORE) ?? '';
  } catch {
    // Without storage a reload needs the link again.
  }
  if (fragment) history.replaceState(null, '', location.pathname + location.search);
  return fragment || stored;
}

const link = parseRoomFragment(linkFragment());
if (!link) {
  say('invalidLink');
} else if (!globalThis.crypto?.subtle || typeof WebSocket !== 'function' || typeof DecompressionStream !== 'function') {
  say('unsupported');
} else {
  const socketUrl = new URL(location.pathname.replace(/\/live\/[^/]*$/, '/api/presentation/watch'), location.href);
  socketUrl.protocol = location.protocol === 'https:' ? 'wss:' : 'ws:';
  let viewer: LiveViewer | null = null;
  viewer = new LiveViewer(socketUrl.toString(), link.code, link.secret, {
    badge: byId('badge'),
    danmaku: byId('danmaku-stage'),
    bar: byId<HTMLFormElement>('comment-bar'),
    name: byId<HTMLInputElement>('comment-name'),
    text: byId<HTMLInputElement>('comment-text'),
    message,
    paused: byId('paused'),
    preview: byId<HTMLImageElement>('live-preview'),
  }, say, text('viewer'), (requestFull, sceneShown) => {
    const stage = new AudienceStage({
      stage: byId('audience-stage'),
      paper: byId('audience-paper'),
      scene: byId<HTMLCanvasElement>('audience-scene'),
      ink: byId<HTMLCanvasElement>('audience-ink'),
      overlay: byId<HTMLCanvasElement>('audience-overlay'),
    });
    // The receiver draws through the free view, which passes the presenter's view on (adjusted when allowed).
    const free = new FreeView(stage, document.body, (differs) => viewer?.setOwnView(differs));
    return { receiver: new AudienceReceiver(free, requestFull, sceneShown), setFreeView: (allowed) => free.setAllowed(allowed) };
  });
  viewer.start();
}
