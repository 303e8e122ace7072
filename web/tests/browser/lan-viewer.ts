// Browser side of the LAN viewer tests: the viewer page's elements and its client, started on demand.
import { lanSession } from '../../src/audience/lan-session';
import { LanViewer } from '../../src/audience/lan-viewer';
import { mountAudience } from '../../src/audience/mount';

document.body.innerHTML = `
  <main id="audience-stage" hidden><div id="audience-paper"></div><canvas id="audience-scene"></canvas><canvas id="audience-ink"></canvas><canvas id="audience-overlay"></canvas></main>
  <div id="badge" hidden></div><div id="danmaku-stage"></div>
  <form id="comment-bar" hidden><input id="comment-name"><input id="comment-text"><button type="submit">发送</button></form>
  <p class="center-msg">正在连接演示者…</p>`;

const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;

const harness = {
  /** Opens the page as if from `link` (path and fragment) and starts polling. */
  start(link: string) {
    history.replaceState(null, '', link);
    const { token, viewerId } = lanSession();
    const viewer = new LanViewer(token, viewerId, {
      badge: byId('badge'), danmaku: byId('danmaku-stage'), bar: byId<HTMLFormElement>('comment-bar'),
      name: byId<HTMLInputElement>('comment-name'), text: byId<HTMLInputElement>('comment-text'),
      message: document.querySelector('.center-msg') as HTMLElement,
    }, (requestFull, sceneShown) => mountAudience(requestFull, sceneShown).receiver);
    void viewer.run();
    return { token, viewerId, address: location.href };
  },
  view() {
    const message = document.querySelector('.center-msg') as HTMLElement;
    return {
      message: message.hidden ? null : message.textContent,
      badge: byId('badge').hidden ? null : byId('badge').textContent,
      bar: !byId('comment-bar').hidden,
      stage: !byId('audience-stage').hidden,
    };
  },
};
Object.assign(window, { harness });
