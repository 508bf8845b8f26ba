// The start-up watchdog of the splash window: when the start has not finished ten seconds
// after the splash appeared, offer a relaunch; after two relaunches, report the failure and
// offer only to exit.
import { getErrorMessage } from '../common/errors';
import { error, info } from '../common/log';
import { RETRY_COUNT_KEY, readRetryCount } from '../common/startupRetries';

export const STARTUP_TIMEOUT = 10000;
export const MAX_RETRIES = 2;
export const WINDOW_SIZE = { width: 250, height: 310 } as const;

export type SplashView = 'initializing' | 'relaunch' | 'relaunching' | 'terminate';

/** What the watchdog acts on; the page passes the real window, storage and process. */
export interface SplashHost {
  readonly storage: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;
  setSize(size: { width: number; height: number }): Promise<void>;
  setAlwaysOnTop(onTop: boolean): Promise<void>;
  hide(): Promise<void>;
  relaunch(): Promise<void>;
  exit(code: number): Promise<void>;
  sendSystemReport(description: string): Promise<void>;
  show(view: SplashView): void;
}

export class Watchdog {
  private timer: ReturnType<typeof setTimeout> | undefined;
  private fired = false;
  /** The count read when the watchdog fired; a relaunch stores one more. */
  private count = 1;

  constructor(private readonly host: SplashHost) {}

  /** Arms the watchdog; it fires at most once. */
  start(): void {
    if (this.timer !== undefined || this.fired) return;
    this.timer = setTimeout(() => void this.fire(), STARTUP_TIMEOUT);
  }

  /** Disarms it: the page is going. */
  stop(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
  }

  async fire(): Promise<void> {
    const { host } = this;
    this.fired = true;
    this.timer = undefined;
    this.count = readRetryCount(host.storage);
    if (this.count > MAX_RETRIES) {
      info(`Vantorel failed to start after ${MAX_RETRIES} retries. sending system report`);
      // The report logs and reports its own failure; the user gets the way out all the same.
      await host.sendSystemReport('Vantorel failed to start').catch(() => undefined);
      host.show('terminate');
    } else {
      info('Vantorel took longer than expected to start. showing relaunch button');
      await host.setSize(WINDOW_SIZE).catch(logged('resizing the splash window'));
      host.show('relaunch');
    }
    await host.setAlwaysOnTop(false).catch(logged('lowering the splash window'));
  }

  async relaunch(): Promise<void> {
    const { host } = this;
    host.show('relaunching');
    info('Relaunching Vantorel from splash');
    await host.hide().catch(logged('hiding the splash window'));
    host.storage.setItem(RETRY_COUNT_KEY, String(this.count + 1));
    await host.relaunch();
  }

  async exit(): Promise<void> {
    this.host.storage.removeItem(RETRY_COUNT_KEY);
    await this.host.exit(0);
  }
}

function logged(what: string): (failure: unknown) => void {
  return (failure) => error(`Error ${what}: ${getErrorMessage(failure)}`);
}
