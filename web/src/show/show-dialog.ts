// The show dialog's elements: the output list, help line, setup and live sections, the invitation
// link with its QR code, the status line and the buttons. It only shows; the controller decides.
import QRCode from 'qrcode';
import type { ViewerComment } from '../scene/comment-overlay';
import { t } from '../ui/i18n';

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
  private readonly archive = byId('show-archive');
  private readonly status = byId('show-status');
  private readonly invite = byId('show-invite');
  private readonly link = byId<HTMLInputElement>('show-link');
  private readonly qr = byId<HTMLCanvasElement>('show-qr');
  private readonly publicControls = byId('show-public-controls');
  readonly freeView = byId<HTMLInputElement>('show-free-view');
  readonly lockRoom = byId<HTMLInputElement>('show-lock-room');
  private readonly startButton = byId<HTMLButtonElement>('show-start');
  /** Whether this build has a public relay service; until the native side answers, it has none. */
  private relayAvailable = false;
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
    const values = ['local', ...displays.map((_, i) => String(i)), 'lan', 'public'];
    const previous = this.outputs.value;
    this.outputs.replaceChildren(
      ...values.map((value) => {
        const option = document.createElement('option');
        option.value = value;
        const display = displays[Number(value)];
        if (display) option.dataset.display = display.name;
        return option;
      }),
    );
    this.labelOutputs();
    if (values.includes(previous)) this.outputs.value = previous;
    this.setup.hidden = false;
    this.live.hidden = true;
    this.archive.hidden = true;
    this.renderHelp();
  }

  /** After a recorded show: the archive panel in place of the setup, with the dialog open. */
  showArchive(): void {
    this.setup.hidden = true;
    this.archive.hidden = false;
    this.open();
  }

  /** Leaves the archive panel for the setup section; nothing while it is not shown. */
  hideArchive(): void {
    if (this.archive.hidden) return;
    this.archive.hidden = true;
    this.setup.hidden = false;
  }

  private renderHelp(): void {
    const value = this.outputs.value;
    this.help.textContent =
      value === 'public' ? t('present.publicHelp', { max: 80 }) : value === 'lan' ? t('present.lanHelp') : t('present.localHelp');
    // Without a relay service, public shows cannot start: say so instead of offering a dead button.
    const missing = value === 'public' && !this.relayAvailable;
    this.unavailable.hidden = !missing;
    this.startButton.disabled = missing;
  }

  setRelayAvailable(available: boolean): void {
    this.relayAvailable = available;
    this.renderHelp();
  }

  /** The live section; viewers' comments for LAN and public shows, the room's switches for public ones. */
  showLive(comments: boolean, publicRoom = false): void {
    this.setup.hidden = true;
    this.archive.hidden = true;
    this.live.hidden = false;
    this.publicControls.hidden = !publicRoom;
    this.freeView.checked = this.lockRoom.checked = false;
    this.tools.hidden = false;
    this.comments.hidden = !comments;
  }

  showIdle(): void {
    this.live.hidden = true;
    this.publicControls.hidden = true;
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
    this.labelOutputs();
    this.renderHelp();
  }

  /** The comment panel's list: the latest comments, scrolled to the newest. */
  showComments(history: readonly ViewerComment[]): void {
    const list = byId('show-comment-list');
    list.replaceChildren(
      ...history.map((comment) => {
        const row = document.createElement('li');
        const author = document.createElement('b');
        author.textContent = `${comment.author}:`;
        row.append(author, ' ', comment.text);
        return row;
      }),
    );
    list.scrollTop = list.scrollHeight;
  }

  /** A press outside the dialog and its button closes it; on the canvas that press does not draw. */
  closeOnOutsidePress(): void {
    let swallow = false;
    const press = (event: Event) => {
      const target = event.target as Node;
      if (event.type === 'mousedown') {
        if (swallow) {
          event.stopPropagation();
          event.preventDefault();
        }
        swallow = false;
        return;
      }
      swallow = false;
      if (!this.isOpen) return;
      if (this.dialog.contains(target) || this.openButton.contains(target)) return;
      this.close();
      if (document.getElementById('paper')?.contains(target)) {
        swallow = true;
        event.stopPropagation();
        event.preventDefault();
      }
    };
    window.addEventListener('pointerdown', press, true);
    window.addEventListener('mousedown', press, true);
  }

  private labelOutputs(): void {
    const fixed: Record<string, string> = { local: 'present.local', lan: 'present.lanUnlimited', public: 'present.public' };
    for (const option of this.outputs.options) {
      const key = fixed[option.value];
      option.textContent = key ? t(key) : `${option.dataset.display ?? ''} · ${t('ui.fullscreen')}`;
    }
  }
}
