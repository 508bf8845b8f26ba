import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeProgram, type FakeProgram } from '../common/testServices';
import { readRetryCount } from '../common/startupRetries';
import { Watchdog, type SplashHost, type SplashView } from './watchdog';

/** Local storage of one origin, kept across "starts" as the web view keeps it. */
class Storage {
  items = new Map<string, string>();
  getItem = (key: string) => this.items.get(key) ?? null;
  setItem = (key: string, value: string) => void this.items.set(key, value);
  removeItem = (key: string) => void this.items.delete(key);
}

let program: FakeProgram;
beforeEach(() => {
  vi.useFakeTimers();
  program = installFakeProgram({}, 'splash');
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});
afterEach(() => vi.useRealTimers());

function host(storage: Storage, report: () => Promise<void> = () => Promise.resolve()) {
  const done: string[] = [];
  const views: SplashView[] = [];
  const record = (what: string) => () => {
    done.push(what);
    return Promise.resolve();
  };
  const splash: SplashHost = {
    storage,
    setSize: ({ width, height }) => record(`size ${width}x${height}`)(),
    setAlwaysOnTop: (onTop) => record(`on top ${onTop}`)(),
    hide: record('hide'),
    relaunch: record('relaunch'),
    exit: (code) => record(`exit ${code}`)(),
    sendSystemReport: (description) => {
      done.push(`report ${description}`);
      return report();
    },
    show: (view) => views.push(view),
  };
  return { splash, done, views };
}

/** One start that stays slow: the watchdog fires after ten seconds. */
async function slowStart(storage: Storage, report?: () => Promise<void>) {
  const started = host(storage, report);
  const watchdog = new Watchdog(started.splash);
  watchdog.start();
  await vi.advanceTimersByTimeAsync(9999);
  expect(started.views).toEqual([]);
  await vi.advanceTimersByTimeAsync(1);
  return { ...started, watchdog };
}

describe('the splash watchdog', () => {
  it('offers a relaunch twice, then reports and offers only to exit', async () => {
    const storage = new Storage();
    for (const stored of ['2', '3']) {
      const start = await slowStart(storage);
      expect(start.views).toEqual(['relaunch']);
      await start.watchdog.relaunch();
      expect(start.views).toEqual(['relaunch', 'relaunching']);
      expect(start.done).toEqual(['size 250x310', 'on top false', 'hide', 'relaunch']);
      expect(storage.getItem('retry-count')).toBe(stored);
    }
    const third = await slowStart(storage);
    expect(third.done).toEqual(['report Vantorel failed to start', 'on top false']);
    expect(third.views).toEqual(['terminate']);
    expect(program.logged.map(([, m]) => m)).toContain(
      'Vantorel failed to start after 2 retries. sending system report',
    );
    await third.watchdog.exit();
    expect(third.done.at(-1)).toBe('exit 0');
    expect(storage.items.size).toBe(0);
  });

  it('still shows the way out and lowers the window when the report fails', async () => {
    const storage = new Storage();
    storage.setItem('retry-count', '3');
    const start = await slowStart(storage, () => Promise.reject(new Error('offline')));
    expect(start.views).toEqual(['terminate']);
    expect(start.done.at(-1)).toBe('on top false');
  });

  it('does nothing when the start completes within ten seconds', async () => {
    const storage = new Storage();
    const { splash, done, views } = host(storage);
    const watchdog = new Watchdog(splash);
    watchdog.start();
    await vi.advanceTimersByTimeAsync(5000);
    watchdog.stop();
    await vi.advanceTimersByTimeAsync(60000);
    expect([done, views, storage.items.size]).toEqual([[], [], 0]);
  });
});

describe('readRetryCount', () => {
  it.each([
    [null, 1],
    ['', 1],
    ['2', 2],
    [' 3 ', 3],
    ['0', 1],
    ['-4', 1],
    ['two', 1],
    ['2.5', 1],
    ['NaN', 1],
  ])('reads %j as %i', (stored, count) => {
    expect(readRetryCount({ getItem: () => stored })).toBe(count);
  });
});
