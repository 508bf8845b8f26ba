// Whether a tool window this page is creating has mounted yet. Until its page announces
// `app-ready` it listens to nothing: an `activate` or a request sent to it then would be lost.
import { listen, type UnlistenFn } from '../../framework';
import { APP_READY_EVENT } from '../../common/windows';

/** Creations started since the last `app-ready`; each `app-ready` begins a new generation. */
let creations = 0;
let generation = 0;
let waiters: (() => void)[] = [];
let listening: Promise<UnlistenFn> | undefined;

function releaseWaiters(): void {
  const released = waiters;
  waiters = [];
  released.forEach((resume) => resume());
}

function mounted(): void {
  generation += 1;
  creations = 0;
  releaseWaiters();
}

/**
 * Notes that a tool window is about to be created; resolves once this page hears `app-ready`,
 * so the announcement cannot slip past. Returns the function that gives the creation up (it
 * failed, or found a window that was there already); calling it after the mount does nothing.
 */
export async function beginToolWindowCreation(): Promise<() => void> {
  listening ??= listen(APP_READY_EVENT, mounted);
  try {
    await listening;
  } catch (failure) {
    listening = undefined;
    throw failure;
  }
  const mine = generation;
  creations += 1;
  let given = false;
  return () => {
    if (given || mine !== generation) return;
    given = true;
    creations -= 1;
    if (creations === 0) releaseWaiters();
  };
}

/** Settles at once, or once the tool window being created has mounted or been given up. */
export function toolWindowMounted(): Promise<void> {
  if (creations === 0) return Promise.resolve();
  return new Promise<void>((resume) => waiters.push(resume));
}
