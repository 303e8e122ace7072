// The settings page: edits the settings record, saving every change at once.
import { languageNames, languages, loadLanguage, setLanguage, t } from '../ui/i18n';
import type { AppSettings } from '../ui/settings';
import { currentWindow, hasNative, invoke, listen } from '../native';
import { setAppearance } from '../palette/themes';
import { showRecord, watchControls } from '../settings/form';
import { loadMcpStatus, renderMcp } from '../settings/mcp-pane';

let shown: AppSettings | null = null;
let toastTimer: number | undefined;

function toast(text: string): void {
  const element = document.getElementById('toast') as HTMLElement;
  element.textContent = text;
  element.hidden = false;
  window.clearTimeout(toastTimer);
  toastTimer = window.setTimeout(() => (element.hidden = true), 2200);
}

async function show(record: AppSettings): Promise<void> {
  shown = record;
  setAppearance(record.appearance);
  const language = record.language || 'auto';
  localStorage.setItem('studio-language', language);
  await loadLanguage(language);
  // A newer record may have arrived while the table was fetched.
  if (shown !== record) return;
  setLanguage(language);
  document.title = t('settings.winTitle');
  if (hasNative()) currentWindow.setTitle(document.title);
  showRecord(record);
  renderMcp();
}

function selectTab(name: string): void {
  for (const tab of document.querySelectorAll<HTMLElement>('[data-tab]'))
    tab.setAttribute('aria-selected', String(tab.dataset.tab === name));
  for (const pane of document.querySelectorAll<HTMLElement>('[data-pane]')) pane.hidden = pane.dataset.pane !== name;
}

const languageSelect = document.getElementById('language') as HTMLSelectElement;
for (const code of languages) {
  const option = new Option(languageNames[code], code);
  option.lang = code === 'zh' ? 'zh-CN' : code;
  option.dir = 'auto';
  languageSelect.append(option);
}
for (const tab of document.querySelectorAll<HTMLElement>('[data-tab]'))
  tab.addEventListener('click', () => selectTab(tab.dataset.tab ?? 'general'));
selectTab('general');

watchControls((key, value) => {
  if (!shown) return;
  invoke<AppSettings>('save_settings', { settings: { ...shown, [key]: value } }).then((record) => void show(record), (error: unknown) =>
    toast(String(error)),
  );
});

document.getElementById('copy-mcp')?.addEventListener('click', () => {
  const text = document.getElementById('mcp-json')?.textContent ?? '{}';
  navigator.clipboard.writeText(text).then(() => toast(t('settings.mcp.copied')), (error: unknown) => toast(String(error)));
});

window.addEventListener('keydown', (event) => {
  if ((event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 'w') {
    event.preventDefault();
    currentWindow.close();
  }
});
window.addEventListener('languagechange', () => void (shown?.language === 'auto' && show(shown)));

if (hasNative()) {
  // Listening first: a change saved while the record is being read is never missed, and it wins
  // over the read, which may have come before it.
  let changed = false;
  listen<AppSettings>('settings-changed', (record) => {
    changed = true;
    void show(record);
  });
  void (async () => {
    try {
      const record = await invoke<AppSettings>('get_settings');
      if (!changed) await show(record);
    } catch (error) {
      toast(String(error));
    }
    currentWindow.focus();
    await loadMcpStatus();
  })();
} else {
  setLanguage(localStorage.getItem('studio-language'));
}
