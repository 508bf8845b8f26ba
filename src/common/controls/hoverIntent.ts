export interface HoverDelays {
  openDelay: number;
  closeDelay: number;
}

export interface HoverIntent {
  /** The pointer (or focus) reached the trigger or the bubble. */
  enter(): void;
  /** The pointer left the trigger or the bubble. */
  leave(): void;
  /** Close now (Escape, a press on the trigger). */
  close(): void;
  /** Drop any pending timer (the control went away). */
  dispose(): void;
}

/**
 * Decides when a hover bubble opens and closes. Closing always waits for a timer, even a
 * zero one: leaving the trigger and entering the bubble arrive as two events of one pointer
 * move, and the second must be able to cancel the close that the first scheduled.
 */
export function createHoverIntent(
  delays: HoverDelays,
  setOpen: (open: boolean) => void,
): HoverIntent {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let open = false;

  const clear = () => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
  };
  const change = (next: boolean) => {
    timer = undefined;
    if (open === next) return;
    open = next;
    setOpen(next);
  };

  return {
    enter() {
      clear();
      if (open) return;
      if (delays.openDelay <= 0) change(true);
      else timer = setTimeout(() => change(true), delays.openDelay);
    },
    leave() {
      clear();
      if (open) timer = setTimeout(() => change(false), Math.max(0, delays.closeDelay));
    },
    close() {
      clear();
      change(false);
    },
    dispose: clear,
  };
}
