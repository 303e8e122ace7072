// What the editor page needs before its first view, asked of the native side all at once so the
// answers come back in one round trip: the settings, the recovery draft and the documents handed
// over on the command line.
import { hasNative, invoke } from '../native';
import { type AppSettings, normaliseSettings, pageDefaults } from '../ui/settings';

export interface StartState {
  /** The stored settings, or the page's own defaults when they cannot be read. */
  settings: AppSettings;
  /** The recovery draft's text; a failure to read it is reported once the studio runs. */
  draft: Promise<string | null>;
  /** Documents taken from the open queue, in order; a failure is reported once the studio runs. */
  queued: Promise<string[]>;
}

export async function readStartState(): Promise<StartState> {
  if (!hasNative()) return { settings: pageDefaults(localStorage), draft: Promise.resolve(null), queued: Promise.resolve([]) };
  const settings = invoke<AppSettings>('get_settings');
  const draft = invoke<string | null>('recovery', {});
  const queued = invoke<string[]>('document_open_queue');
  // Read here, reported by the studio: no rejection goes unhandled meanwhile.
  for (const answer of [draft, queued]) answer.catch(() => {});
  return {
    settings: await settings.then(normaliseSettings, () => pageDefaults(localStorage)),
    draft,
    queued,
  };
}

/** The launcher is the first view: the settings ask for it and nothing is waiting to be opened. */
export async function launcherComesFirst(state: StartState): Promise<boolean> {
  if (state.settings.launchMode !== 'launcher') return false;
  const [draft, queued] = await Promise.all([state.draft, state.queued]).catch(() => [null, ['unknown']] as const);
  return !draft && queued.length === 0;
}
