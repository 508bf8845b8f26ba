// Listeners owned by one component instance, whose registrations complete only after a round
// through the bridge: the owner may already be gone by then.
import type { UnlistenFn } from '../framework';
import { getErrorMessage } from './errors';
import { warn } from './log';

/**
 * Tracks listener registrations so that `close` removes every one of them, including those
 * that complete after it: a component that went away never keeps hearing events.
 */
export class Subscriptions {
  private readonly removers = new Set<UnlistenFn>();
  private readonly registrations: Promise<void>[] = [];
  private closed = false;

  /**
   * Adds one registration, started by the caller. A registration that fails is logged and
   * counts as done, so that `settled` never hangs on it.
   */
  add(registration: Promise<UnlistenFn>): void {
    this.registrations.push(
      registration.then(
        (remove) => {
          if (this.closed) remove();
          else this.removers.add(remove);
        },
        (failure: unknown) => warn(`Could not listen for events: ${getErrorMessage(failure)}`),
      ),
    );
  }

  /** Settles once every registration added so far has completed or failed. */
  async settled(): Promise<void> {
    await Promise.all(this.registrations);
  }

  get isClosed(): boolean {
    return this.closed;
  }

  /** Removes every listener now, and each later-completing one as soon as it completes. */
  close(): void {
    this.closed = true;
    for (const remove of this.removers) remove();
    this.removers.clear();
  }
}
