// The audience window of a local or full-screen show: receives the editor's scene packets as the
// event "audience-update" and asks for a full scene at start and whenever it loses track.
import { mountAudience } from '../audience/mount';
import { loadLanguage, setLanguage, t } from '../i18n';
import { currentWindow, invoke, listen } from '../native';
import type { AudiencePacket } from '../scene/packet';

const ready = () => void invoke('audience_ready').catch(() => {});
const { receiver } = mountAudience(ready);

async function applyLanguage(value: unknown): Promise<void> {
  const language = typeof value === 'string' ? value : 'auto';
  await loadLanguage(language);
  setLanguage(language);
  document.getElementById('audience-stage')?.setAttribute('aria-label', t('present.title'));
  document.title = `Quillary · ${t('present.local')}`;
  try {
    currentWindow.setTitle(document.title);
  } catch {
    // The title is cosmetic.
  }
}

listen<AudiencePacket>('audience-update', (packet) => receiver.receive(packet));
listen<{ language?: unknown }>('settings-changed', (settings) => void applyLanguage(settings?.language));
void invoke<{ language?: unknown }>('get_settings')
  .then((settings) => applyLanguage(settings?.language), () => applyLanguage('auto'))
  .finally(ready);
