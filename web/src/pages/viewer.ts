// The local-network viewer page, served by the audience server at "/viewer.js".
import { lanSession } from '../audience/lan-session';
import { LanViewer } from '../audience/lan-viewer';
import { mountAudience } from '../audience/mount';

const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
const { token, viewerId } = lanSession();
const viewer = new LanViewer(token, viewerId, {
  badge: byId('badge'),
  danmaku: byId('danmaku-stage'),
  bar: byId<HTMLFormElement>('comment-bar'),
  name: byId<HTMLInputElement>('comment-name'),
  text: byId<HTMLInputElement>('comment-text'),
  message: document.querySelector('.center-msg') as HTMLElement,
}, (requestFull, sceneShown) => mountAudience(requestFull, sceneShown).receiver);
void viewer.run();
