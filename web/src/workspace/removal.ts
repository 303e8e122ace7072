// Removing a root folder takes two clicks: the first arms the button for a while, a second click
// in that time confirms. Arming one root disarms any other.
export const CONFIRM_WINDOW_MS = 3000;

export class RemovalConfirm {
  private armed: { path: string; at: number } | null = null;

  constructor(private readonly now: () => number = () => Date.now()) {}

  /** A click on a root's remove button: true when it confirms the removal. */
  click(path: string): boolean {
    const time = this.now();
    if (this.isArmed(path, time)) {
      this.armed = null;
      return true;
    }
    this.armed = { path, at: time };
    return false;
  }

  /** Whether the button of this root currently asks for the confirming click. */
  isArmed(path: string, time = this.now()): boolean {
    return this.armed?.path === path && time - this.armed.at < CONFIRM_WINDOW_MS;
  }
}
