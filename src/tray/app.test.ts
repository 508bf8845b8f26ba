import { beforeEach, describe, expect, it, vi } from 'vitest';
import {
  installTrayProgram,
  settleAll,
  type TrayOptions,
  type TrayProgram,
} from './testing/trayProgram';

beforeEach(() => {
  vi.resetModules();
});

const GREETING = { title: 'Vantorel', body: 'Vantorel is now running!' };
const NOTICE = { title: 'Vantorel', body: 'A new version of Vantorel is available!' };
const WITH_ONBOARDING = ['tray', 'splash', 'onboarding'];

/** Runs the controller's start against a fake program and answers what the user got. */
async function start(options: TrayOptions = {}, prepare?: (p: TrayProgram) => void) {
  const program = await installTrayProgram(options);
  prepare?.(program);
  const { app } = await import('./app');
  await app.init();
  await settleAll();
  const signal = (name: string) =>
    program.fw.calls.findIndex(
      (c) =>
        c.cmd === 'plugin:log|log' &&
        String(c.args?.['message']).startsWith(`Sending signal: ${name} `),
    );
  return {
    ...program,
    signal,
    opened: () => program.created().map((o) => o['label']),
    notes: () => program.argsOf('plugin:notification|notify').map((args) => args?.['options']),
    closed: () => program.argsOf('plugin:window|close').map((args) => args?.['label']),
  };
}

describe('tray controller start', () => {
  it.each([
    ['no name', { stored: {} }, 'ONBOARDING_START', ['onboarding'], []],
    ['an empty name', { stored: { name: '' } }, 'ONBOARDING_START', ['onboarding'], []],
    ['a name', {}, 'APP_START', ['app'], [GREETING]],
    [
      'a name, notifications undecided, then granted',
      { permitted: false, permissionAnswer: 'granted' },
      'APP_START',
      ['app'],
      [GREETING],
    ],
    [
      'a name, notifications refused',
      { permitted: false, permissionAnswer: 'denied' },
      'APP_START',
      ['app'],
      [],
    ],
    ['a name, onboarding on screen', { windows: WITH_ONBOARDING }, 'APP_START', [], [GREETING]],
    [
      'a name, onboarding hidden',
      { windows: WITH_ONBOARDING, hidden: ['onboarding'] },
      'APP_START',
      ['app'],
      [GREETING],
    ],
    [
      'no name, an update available',
      { stored: {}, updateAvailable: true },
      'ONBOARDING_START',
      ['onboarding'],
      [NOTICE],
    ],
    [
      'a name, an update available',
      { updateAvailable: true },
      'APP_START',
      ['app'],
      [GREETING, NOTICE],
    ],
  ] as const)('with %s', async (_name, options, signal, opened, notes) => {
    const p = await start(options);
    expect(p.signal(signal)).toBeGreaterThanOrEqual(0);
    expect(p.signal(signal === 'APP_START' ? 'ONBOARDING_START' : 'APP_START')).toBe(-1);
    expect(p.opened()).toEqual(opened);
    expect(p.notes()).toEqual(notes);
    expect(p.closed()).toContain('splash');
    expect(p.fw.listenerCount('vantorel:open')).toBe(1);
    expect(p.fw.listenerCount('settings:open')).toBe(1);
    expect(p.reported()).toEqual([]);
  });

  it('sends the onboarding signal before the onboarding window, which then becomes movable', async () => {
    const p = await start({ stored: {} });
    const opening = p.fw.calls.findIndex((c) => c.cmd === 'plugin:webview|create_webview_window');
    expect(p.signal('ONBOARDING_START')).toBeLessThan(opening);
    expect(p.created()).toEqual([
      expect.objectContaining({
        label: 'onboarding',
        url: 'onboarding.html',
        title: 'Vantorel',
        width: 616,
        height: 596,
        titleBarStyle: 'transparent',
        decorations: false,
      }),
    ]);
    const movable = p.fw.calls.findIndex((c) => c.cmd === 'make_movable_by_background');
    expect(movable).toBeGreaterThan(opening);
    expect(p.argsOf('make_movable_by_background')).toEqual([{ label: 'onboarding' }]);
  });

  it('stops after an unreadable store: no listeners, no splash close, no update check', async () => {
    const p = await start({ updateAvailable: true }, (program) =>
      program.fw.handle('plugin:store|get', () => {
        throw 'store file unreadable';
      }),
    );
    expect(p.lines().filter((line) => line.startsWith('error'))).toEqual([
      'error Error initializing user data: store file unreadable',
      'error Error during initialization: Error: Failed to initialize user data: store file unreadable',
    ]);
    expect(p.reported()).toEqual([['InitializationError', 'store file unreadable']]);
    expect(p.fw.listenerCount('vantorel:open')).toBe(0);
    expect(p.fw.listenerCount('settings:open')).toBe(0);
    expect(p.closed()).toEqual([]);
    expect(p.argsOf('plugin:updater|check')).toEqual([]);
    expect(p.opened()).toEqual([]);
  });

  it('checks nothing and reports nothing without an update server', async () => {
    const p = await start({ updaterEnabled: false, updateAvailable: true });
    expect(p.argsOf('plugin:updater|check')).toEqual([]);
    expect(p.lines().filter((line) => /update/i.test(line))).toEqual([]);
    expect(p.notes()).toEqual([GREETING]);
    expect(p.reported()).toEqual([]);
  });

  it('skips the update check silently while offline', async () => {
    const p = await start({ online: false, updateAvailable: true });
    expect(p.argsOf('plugin:updater|check')).toEqual([]);
    expect(p.lines()).not.toContain('info Checking for updates');
    expect(p.notes()).toEqual([GREETING]);
    expect(p.reported()).toEqual([]);
  });

  it.each([
    [
      'the update check',
      'plugin:updater|check',
      ['tray', 'splash'],
      'error Error checking for updates: refused',
      'UpdateCheckError',
      ['app'],
      [GREETING],
    ],
    [
      'the notification permission',
      'plugin:notification|is_permission_granted',
      ['tray', 'splash'],
      'error Error handling notification permission: refused',
      'NotificationPermissionError',
      ['app'],
      [NOTICE],
    ],
    [
      'the onboarding-window check',
      'plugin:window|is_visible',
      WITH_ONBOARDING,
      'error Error checking onboarding window: refused',
      'OnboardingWindowError',
      [],
      [GREETING, NOTICE],
    ],
  ])(
    'reports a failure of %s and goes on',
    async (_name, cmd, windows, line, id, opened, notes) => {
      const p = await start({ windows, updateAvailable: true }, (program) =>
        program.fw.handle(cmd, () => {
          throw 'refused';
        }),
      );
      expect(p.lines().filter((l) => l.startsWith('error'))).toEqual([line]);
      expect(p.reported()).toEqual([[id, 'refused']]);
      expect(p.opened()).toEqual(opened);
      expect(p.notes()).toEqual(notes);
    },
  );

  it('reports a failed onboarding start, and onReady still closes the splash', async () => {
    const p = await start({ stored: {} }, (program) => {
      let lookups = 0;
      program.fw.handle('plugin:window|get_all_windows', () => {
        lookups += 1;
        if (lookups === 1) throw 'window service gone';
        return [...program.windows];
      });
    });
    expect(p.lines().filter((l) => l.startsWith('error'))).toEqual([
      'error Error starting onboarding: window service gone',
    ]);
    expect(p.reported()).toEqual([['OnboardingError', 'window service gone']]);
    expect(p.opened()).toEqual([]);
    expect(p.closed()).toEqual(['splash']);
  });
});

describe('tray controller requests', () => {
  it('opens the tool window on a reopen and the settings on General', async () => {
    const p = await start({ stored: {}, windows: ['tray'] });
    p.fw.deliver('vantorel:open', null);
    p.fw.deliver('settings:open', '');
    await settleAll();
    expect(p.lines()).toContain('info vantorel:open');
    expect(new Set(p.created().map((o) => o['url']))).toEqual(
      new Set(['onboarding.html', 'app.html?vantorel', 'settings.html?tab=General']),
    );
  });
});
