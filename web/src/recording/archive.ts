// The recording of the shows on the editor page and the archive panel of the show dialog: after a
// show ends, its recording can be exported as a replay page (through the export writer) or as
// minutes in Markdown (a download), with or without the viewers' comments.
import { locale, t } from '../ui/i18n';
import { errorText, showMessage } from '../ui/messages';
import { download, downloadName, utcStamp } from '../export/quick';
import type { ObjectRecord } from '../model/types';
import { invoke } from '../native';
import { mmss } from './clock-text';
import { minutesMarkdown } from './minutes';
import { canvasOutline } from './outline';
import { type IncomingComment, type Recording, ShowRecorder } from './recorder';
import { replayPage } from './replay-page';

/** What the archive reads of the canvas. */
export interface ArchiveCanvas {
  /** The audience's picture as base64 JPEG, or nothing when the capture failed. */
  frame(): string | null | undefined;
  /** The top-level object records, for the minutes' outline. */
  objects(): ObjectRecord[];
}

const byId = <T extends HTMLElement = HTMLElement>(id: string) => document.getElementById(id) as T;

export class ShowArchive {
  readonly recorder = new ShowRecorder();
  /** The last show's recording, kept until the next show starts. */
  lastReplay: Recording | null = null;
  private readonly summary = byId('show-archive-summary');
  private readonly includeComments = byId<HTMLInputElement>('show-include-comments');

  private readonly replayButton = byId<HTMLButtonElement>('show-export-replay');

  constructor(private readonly canvas: ArchiveCanvas) {
    this.replayButton.addEventListener('click', () => void this.exportReplay());
    byId('show-export-minutes').addEventListener('click', () => this.exportMinutes());
  }

  started(title: string, mode: string): void {
    this.lastReplay = null;
    this.recorder.start(title, mode);
  }

  /** A scene reached the audience: take a picture unless one was taken a moment ago. */
  published(force = false): void {
    this.recorder.recordFrame(() => this.canvas.frame(), force);
  }

  comment(comment: IncomingComment): void {
    this.recorder.recordComment(comment);
  }

  /** Ends the recording; true when there is one for the archive panel to offer. */
  finish(): boolean {
    this.lastReplay = this.recorder.finish();
    this.includeComments.checked = true;
    this.refreshLanguage();
    return this.lastReplay !== null;
  }

  refreshLanguage(): void {
    const recording = this.lastReplay;
    if (!recording) return;
    this.summary.textContent = t('present.replaySummary', {
      duration: mmss(recording.durationMs),
      frames: recording.frames.length,
      comments: recording.comments.length,
    });
  }

  private startedText(recording: Recording): string {
    return new Date(recording.startedAt).toLocaleString(locale());
  }

  async exportReplay(): Promise<void> {
    const recording = this.lastReplay;
    if (!recording || this.replayButton.disabled) return;
    // One save dialog at a time.
    this.replayButton.disabled = true;
    try {
      const html = await replayPage(recording, {
        includeComments: this.includeComments.checked,
        startedText: this.startedText(recording),
      });
      await invoke<boolean>('save_export', { kind: 'replay-html', name: `quillary-replay-${utcStamp()}`, data: html });
    } catch (error) {
      showMessage(errorText(error));
    } finally {
      this.replayButton.disabled = false;
    }
  }

  exportMinutes(): void {
    const recording = this.lastReplay;
    if (!recording) return;
    const markdown = minutesMarkdown(recording, canvasOutline(this.canvas.objects()), {
      includeComments: this.includeComments.checked,
      startedText: this.startedText(recording),
    });
    download(new Blob([markdown], { type: 'text/markdown;charset=utf-8' }), downloadName('quillary-notes-', 'md'));
  }
}
