// The editor page's entry. It reads what start-up needs in one round trip and, when the launcher is
// the first view, shows it with its window title straight away; the studio (the canvas engine,
// Fabric, the tools) loads meanwhile and takes the page over after that. Until then only the first
// launcher takes input, and what it is asked for waits for the studio (see first-launcher).
import { loadLanguage, splitKeyboardChips } from '../ui/i18n';
import { launcherComesFirst, readStartState } from '../editor/start-state';
import { showLauncherFirst } from '../editor/first-launcher';

// The page loads this entry as soon as it arrives, so the reads, the language's table and the
// studio are on their way while the markup is still being parsed; the views wait for the parsed
// document, and the studio for the first view.
const studio = import('../editor/studio');
const state = await readStartState();
const parsed = new Promise((done) => (document.readyState === 'loading' ? document.addEventListener('DOMContentLoaded', done, { once: true }) : done(undefined)));
await Promise.all([loadLanguage(state.settings.language), parsed]);
// Chips first: translating the markup spells the shortcuts inside them.
splitKeyboardChips();
const first = (await launcherComesFirst(state)) ? showLauncherFirst(state.settings) : undefined;
const { openStudio } = await studio;
openStudio(state, first);
