// The show dialog's elements: the output list, help line, setup and live sections, the invitation
// link with its QR code, the status line and the buttons. It only shows; the controller decides.
import QRCode from 'qrcode';
import { t } from '../editor/i18n';

export interface Display {
  name: string;
  x: number;
  y: number;
}

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T;

export class ShowDialog {
  readonly dialog = byId<HTMLDialogElement>('show-dialog');
  readonly openButton = byId('present');
  private readonly outputs = byId<HTMLSelectElement>('show-output');
  private readonly help = byId('show-help');
  private readonly unavailable = byId('show-public-note');
  private readonly setup = byId('show-setup');
  private readonly live = byId('show-live');
  private readonly status = byId('show-status');
  private readonly invite = byId('show-invite');
  private readonly link = byId<HTMLInputElement>('show-link');
  private readonly qr = byId<HTMLCanvasElement>('show-qr');
  private readonly publicControls = byId('show-public-controls');
  private readonly tools = byId('show-tools');
  readonly pauseButton = byId('show-pause');
  readonly comments = byId('show-comments');
  private statusKey: [string, Record<string, string | number>?] | null = null;

  constructor() {
    this.outputs.addEventListener('change', () => this.renderHelp());
    this.link.addEventListener('click', () => this.link.select());
  }

  get isOpen(): boolean {
    return this.dialog.open;
  }

  open(): void {
    if (!this.dialog.open) this.dialog.show();
  }

  close(): void {
    this.dialog.close();
  }

  /** The selected output: "local", a display index in digits, "lan" or "public". */
  get selected(): string {
    return this.outputs.value;
  }

  showSetup(displays: readonly Display[]): void {
    const entries: [string, string][] = [
      ['local', t('present.local')],
      ...displays.map((display, i): [string, string] => [String(i), `${display.name} · ${t('ui.fullscreen')}`]),
      ['lan', t('present.lanUnlimited')],
      ['public', t('present.public')],
    ];
    const previous = this.outputs.value;
    this.outputs.replaceChildren(
      ...entries.map(([value, label]) => {
        const option = document.createElement('option');
        [option.value, option.textContent] = [value, label];
        return option;
      }),
    );
    if (entries.some(([value]) => value === previous)) this.outputs.value = previous;
    this.setup.hidden = false;
    this.live.hidden = true;
    this.renderHelp();
  }

  private renderHelp(): void {
    const value = this.outputs.value;
    this.help.textContent =
      value === 'public' ? t('present.publicHelp', { max: 80 }) : value === 'lan' ? t('present.lanHelp') : t('present.localHelp');
    // The public relay's controls are shown for what they will do, with word that it is not here yet.
    this.unavailable.hidden = value !== 'public';
    this.publicControls.hidden = value !== 'public';
  }

  showLive(lan: boolean): void {
    this.setup.hidden = true;
    this.live.hidden = false;
    this.publicControls.hidden = true;
    this.tools.hidden = false;
    this.comments.hidden = !lan;
  }

  showIdle(): void {
    this.live.hidden = true;
    this.tools.hidden = true;
    this.comments.hidden = true;
    this.invite.hidden = true;
    this.setup.hidden = false;
    this.setOpenButton('present.idle', null);
  }

  setOpenButton(key: string, style: 'live' | 'paused' | null): void {
    const label = this.openButton.querySelector('span');
    if (label) {
      label.dataset.i18n = key;
      label.textContent = t(key);
    }
    this.openButton.classList.toggle('live', style === 'live');
    this.openButton.classList.toggle('paused', style === 'paused');
  }

  setPauseLabel(paused: boolean): void {
    this.pauseButton.dataset.i18n = paused ? 'present.resume' : 'present.pause';
    this.pauseButton.textContent = t(this.pauseButton.dataset.i18n);
  }

  setStatus(key: string, values?: Record<string, string | number>): void {
    this.statusKey = [key, values];
    this.status.textContent = t(key, values);
  }

  /** The invitation link in the read-only field and as a QR code; null hides both. */
  async showInvitation(link: string | null): Promise<void> {
    this.invite.hidden = !link;
    this.link.value = link ?? '';
    if (link) await QRCode.toCanvas(this.qr, link, { width: 168, margin: 2 });
  }

  /** Re-renders the texts that carry values after a language change. */
  refreshLanguage(): void {
    if (this.statusKey) this.setStatus(this.statusKey[0], this.statusKey[1]);
    if (!this.setup.hidden) {
      const labels = [...this.outputs.options];
      for (const option of labels) {
        if (option.value === 'local') option.textContent = t('present.local');
        else if (option.value === 'lan') option.textContent = t('present.lanUnlimited');
        else if (option.value === 'public') option.textContent = t('present.public');
        else option.textContent = `${option.textContent?.split(' · ')[0] ?? ''} · ${t('ui.fullscreen')}`;
      }
      this.renderHelp();
    }
  }
}
