// The one place the pages reach the translation module.
export {
  LANGUAGES as languages,
  LANGUAGE_NAMES as languageNames,
  currentLanguage,
  loadLanguage,
  locale,
  onLanguageChange,
  resolveLanguage,
  setLanguage,
  shortcutText,
  splitKeyboardChips,
  t,
  translateDocument,
} from '../i18n';
