// The launcher's frame: navigation column, heading, folder bar, toolbar and body, with its texts.
import { t } from '../ui/i18n';
import { launcherIcons } from './items';

export function buildLauncherFrame(root: HTMLElement): void {
  root.innerHTML = `
    <div class="launcher-shell">
      <nav class="launcher-side">
        <header class="launcher-brand">
          <div class="launcher-mark" aria-hidden="true"><svg viewBox="0 0 48 48"><path d="M10 36c6-2 9-8 13-15s9-11 15-11"/><circle cx="38" cy="10" r="3"/></svg></div>
          <h1 id="launcher-title">Quillary</h1>
        </header>
        <p class="launcher-tagline"></p>
        <button class="launcher-button primary" data-launch="launcher-new-canvas"><svg viewBox="0 0 24 24"><path d="M12 6v12M6 12h12"/></svg><span></span></button>
        <button class="launcher-button" data-launch="launcher-open-file">${launcherIcons.folder}<span></span></button>
        <div class="launcher-nav" role="tablist">
          <button data-section="recent"><span></span><span class="launcher-count"></span></button>
          <button data-section="starred"><span></span><span class="launcher-count"></span></button>
          <button data-section="templates"><span></span></button>
        </div>
        <div class="launcher-folders-head"><span></span><button class="icon-button small" data-launcher-mount><svg viewBox="0 0 24 24"><path d="M12 6v12M6 12h12"/></svg></button></div>
        <div class="launcher-folders"></div>
        <button class="launcher-settings" data-launch="settings"><svg viewBox="0 0 24 24"><circle cx="12" cy="12" r="3"/><path d="M12 3v3M12 18v3M3 12h3M18 12h3M5.6 5.6l2.1 2.1M16.3 16.3l2.1 2.1M5.6 18.4l2.1-2.1M16.3 7.7l2.1-2.1"/></svg><span></span></button>
      </nav>
      <section class="launcher-main">
        <header class="launcher-head"><h2 class="launcher-heading"></h2><p class="launcher-subtitle"></p></header>
        <div class="launcher-folder-bar" hidden>
          <button class="launcher-chip" data-folder-back><svg viewBox="0 0 24 24"><path d="M15 6l-6 6 6 6"/></svg><span></span></button>
          <button class="launcher-chip" data-folder-new><svg viewBox="0 0 24 24"><path d="M12 6v12M6 12h12"/></svg><span></span></button>
          <button class="launcher-chip" data-folder-sidebar><svg viewBox="0 0 24 24"><path d="M4 5h16v14H4zM9 5v14"/></svg><span></span></button>
          <button class="launcher-chip" data-folder-reveal>${launcherIcons.folder}<span></span></button>
        </div>
        <div class="launcher-toolbar">
          <input class="launcher-filter" type="search" autocomplete="off" spellcheck="false">
          <div class="launcher-toggle launcher-sort" role="group">
            <button data-sort="recent"></button><button data-sort="name"></button>
          </div>
          <div class="launcher-toggle launcher-layout" role="group">
            <button data-layout="cards"><svg viewBox="0 0 24 24"><path d="M4 4h7v7H4zM13 4h7v7h-7zM4 13h7v7H4zM13 13h7v7h-7z"/></svg></button>
            <button data-layout="list"><svg viewBox="0 0 24 24"><path d="M4 6h16M4 12h16M4 18h16"/></svg></button>
          </div>
        </div>
        <div class="launcher-body"></div>
      </section>
    </div>`;
  const text = (selector: string, key: string) => ((root.querySelector(selector) as HTMLElement).textContent = t(key));
  text('.launcher-tagline', 'launcher.tagline');
  text('[data-launch="launcher-new-canvas"] span', 'launcher.newCanvas');
  text('[data-launch="launcher-open-file"] span', 'launcher.openLocal');
  text('[data-section="recent"] span', 'launcher.navRecent');
  text('[data-section="starred"] span', 'launcher.navStarred');
  text('[data-section="templates"] span', 'launcher.navTemplates');
  text('.launcher-folders-head span', 'launcher.folders');
  text('[data-launch="settings"] span', 'launcher.globalSettings');
  text('[data-folder-back] span', 'launcher.back');
  text('[data-folder-new] span', 'launcher.newInFolder');
  text('[data-folder-sidebar] span', 'launcher.openInSidebar');
  text('[data-folder-reveal] span', 'launcher.revealFolder');
  text('[data-sort="recent"]', 'launcher.sortRecent');
  text('[data-sort="name"]', 'launcher.sortName');
  const title = (selector: string, key: string) => ((root.querySelector(selector) as HTMLElement).title = t(key));
  title('[data-launcher-mount]', 'launcher.addFolder');
  title('[data-layout="cards"]', 'settings.launcherView.cards');
  title('[data-layout="list"]', 'settings.launcherView.list');
}
