// What the editor page needs before its first view, asked of the native side all at once so the
// answers come back in one round trip: the settings, the recovery drafts and the documents handed
// over on the command line.
import { readDrafts } from '../documents/drafts';
import { hasNative, invoke } from '../native';
import { type AppSettings, normaliseSettings, pageDefaults } from '../ui/settings';

export interface StartState {
  /** The stored settings, or the page's own defaults when they cannot be read. */
  settings: AppSettings;
  /** The stored recovery drafts, each drawing's own; a failure to read them is reported once the studio runs. */
  drafts: Promise<Array<{ id: string | null; stored: string }>>;
  /** Documents taken from the open queue, in order; a failure is reported once the studio runs. */
  queued: Promise<string[]>;
}

export async function readStartState(): Promise<StartState> {
  if (!hasNative()) return { settings: pageDefaults(localStorage), drafts: Promise.resolve([]), queued: Promise.resolve([]) };
  const settings = invoke<AppSettings>('get_settings');
  const drafts = readDrafts();
  const queued = invoke<string[]>('document_open_queue');
  // Read here, reported by the studio: no rejection goes unhandled meanwhile.
  for (const answer of [drafts, queued]) answer.catch(() => {});
  return {
    settings: await settings.then(normaliseSettings, () => pageDefaults(localStorage)),
    drafts,
    queued,
  };
}

/** The launcher is the first view: the settings ask for it and nothing is waiting to be opened. */
export async function launcherComesFirst(state: StartState): Promise<boolean> {
  if (state.settings.launchMode !== 'launcher') return false;
  // Drafts or documents that could not be read are reported in the studio, not on the launcher.
  const answers = await Promise.all([state.drafts, state.queued]).catch(() => null);
  return answers !== null && answers[0].length === 0 && answers[1].length === 0;
}
