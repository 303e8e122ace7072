// Browser side of the localisation tests: run by tests/browser/i18n.test.mjs through the harness.
import { loadLanguage, onLanguageChange, setLanguage, splitKeyboardChips, t } from '../../src/i18n';

const MARKUP = `
  <button id="new-tab" data-i18n="tabs.newTab" data-i18n-shortcut="⌘T" data-i18n-title="tabs.newTab">新建标签页</button>
  <input id="search" data-i18n-placeholder="search.placeholder" data-i18n-aria-label="ui.search">
  <option id="auto" data-i18n-label="settings.language.auto"></option>
  <span id="unknown" data-i18n="no.such.key">?</span>
  <p id="hint"><kbd>⇧⌘S</kbd> <kbd></kbd></p>`;

async function apply(value: string) {
  await loadLanguage(value);
  document.body.innerHTML = MARKUP;
  const changes: Array<[string, boolean]> = [];
  const stop = onLanguageChange((language, changed) => changes.push([language, changed]));
  splitKeyboardChips();
  splitKeyboardChips(); // a second pass leaves split chips alone
  const language = setLanguage(value);
  stop();
  const root = document.documentElement;
  const element = (id: string) => document.getElementById(id) as HTMLElement;
  return {
    language,
    changes,
    lang: root.lang,
    dir: root.dir,
    nonMac: root.hasAttribute('data-windows'),
    button: element('new-tab').textContent,
    title: element('new-tab').title,
    placeholder: element('search').getAttribute('placeholder'),
    ariaLabel: element('search').getAttribute('aria-label'),
    label: element('auto').getAttribute('label'),
    unknown: element('unknown').textContent,
    chips: Array.from(document.querySelectorAll('kbd .kbd-key'), (chip) => [chip.textContent, chip.classList.contains('kbd-sym')]),
    emptyKbd: document.querySelectorAll('kbd')[1]?.childElementCount,
    objects: t('ui.objects', { n: 1234 }),
    preferred: [...navigator.languages],
  };
}

/** A language set before its table was fetched: English at once, the language when the table lands. */
async function applyUnfetched(value: string) {
  document.body.innerHTML = MARKUP;
  const texts: string[] = [];
  let landed: () => void = () => {};
  const stop = onLanguageChange(() => {
    texts.push((document.getElementById('new-tab') as HTMLElement).textContent ?? '');
    if (texts.length === 2) landed();
  });
  await new Promise<void>((done) => {
    landed = done;
    setLanguage(value);
  });
  stop();
  return { texts, now: t('tabs.newTab') };
}

Object.assign(window, { harness: { apply, applyUnfetched } });
