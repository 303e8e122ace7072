// The launcher tab's start view: new, open, the sample and the recent drawings.
import { t } from './i18n';
import { recentDrawings } from './recent';

export function renderLauncher(view: string, dispatch: (action: string) => void, openPath: (path: string) => void): void {
  const root = document.getElementById('launcher') as HTMLElement;
  const recent = recentDrawings();
  root.innerHTML = `
    <div class="launcher-inner">
      <header class="launcher-hero">
        <div class="launcher-mark" aria-hidden="true"><svg viewBox="0 0 48 48"><path d="M10 36c6-2 9-8 13-15s9-11 15-11"/><circle cx="38" cy="10" r="3"/></svg></div>
        <h1 id="launcher-title">Quillary</h1>
        <p class="launcher-tagline"></p>
      </header>
      <div class="launcher-actions">
        <button class="launcher-card primary" data-launch="launcher-new-canvas">
          <svg viewBox="0 0 24 24"><path d="M12 6v12M6 12h12"/></svg><span></span><kbd>Ctrl+N</kbd>
        </button>
        <button class="launcher-card" data-launch="launcher-open-file">
          <svg viewBox="0 0 24 24"><path d="M4 7a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2z"/></svg><span></span><kbd>Ctrl+O</kbd>
        </button>
        <button class="launcher-card" data-launch="launcher-example">
          <svg viewBox="0 0 24 24"><path d="M3 14c3-6 5-6 7 0s4 6 7 0 3-4 4-4"/></svg><span></span>
        </button>
      </div>
      <section class="launcher-recent">
        <h2></h2>
        <div class="recent-list ${view === 'list' ? 'as-list' : 'as-cards'}"></div>
      </section>
    </div>`;
  const text = (selector: string, value: string) => ((root.querySelector(selector) as HTMLElement).textContent = value);
  text('.launcher-tagline', t('launcher.tagline'));
  text('[data-launch="launcher-new-canvas"] span', t('launcher.newCanvas'));
  text('[data-launch="launcher-open-file"] span', t('launcher.openLocal'));
  text('[data-launch="launcher-example"] span', t('launcher.example'));
  text('.launcher-recent h2', t('launcher.recentDrawings'));
  for (const button of root.querySelectorAll<HTMLElement>('[data-launch]'))
    button.addEventListener('click', () => dispatch(button.dataset.launch ?? ''));
  const list = root.querySelector('.recent-list') as HTMLElement;
  if (!recent.length) {
    const empty = document.createElement('p');
    empty.className = 'recent-empty';
    empty.textContent = t('launcher.emptyRecent');
    list.append(empty);
  }
  const when = new Intl.RelativeTimeFormat(document.documentElement.lang || undefined, { numeric: 'auto' });
  for (const entry of recent.slice(0, 12)) {
    const item = document.createElement('button');
    item.className = 'recent-item';
    item.title = entry.path;
    item.innerHTML = '<span class="recent-paper"></span><span class="recent-name"></span><span class="recent-meta"></span>';
    (item.querySelector('.recent-paper') as HTMLElement).dataset.bg = entry.background;
    (item.querySelector('.recent-name') as HTMLElement).textContent = entry.name;
    const minutes = Math.round((entry.openedAt - Date.now()) / 60000);
    (item.querySelector('.recent-meta') as HTMLElement).textContent =
      Math.abs(minutes) < 60 * 24 ? when.format(Math.round(minutes / 60) || minutes, Math.round(minutes / 60) ? 'hour' : 'minute')
        : when.format(Math.round(minutes / 1440), 'day');
    item.addEventListener('click', () => openPath(entry.path));
    list.append(item);
  }
}
