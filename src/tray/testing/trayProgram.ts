// Test support for the tray page: a fake program with windows, deep links, hand-over lists,
// notifications, the updater and a connectivity probe behind the bridge.
import { vi, type MockInstance } from 'vitest';
import { installFakeProgram, type FakeProgram } from '../../common/testServices';
import type { ErrorId } from '../../common/errors';
import type { InvokeArgs } from '../../framework';

const PROBE = 'http://127.0.0.1:9/';
const LEVELS = ['', 'error', 'warn', 'info', 'debug', 'trace'] as const;

export interface TrayOptions {
  readonly stored?: Record<string, unknown>;
  /** Labels of the open windows. */
  readonly windows?: readonly string[];
  /** Open windows that are not visible. */
  readonly hidden?: readonly string[];
  /** The address the tool window's page shows. */
  readonly toolWindowAddress?: string;
  readonly online?: boolean;
  readonly currentLinks?: readonly string[] | null;
  /** Hand-over list files by path; reading any other path fails. */
  readonly lists?: Readonly<Record<string, string>>;
  readonly permitted?: boolean;
  readonly permissionAnswer?: 'granted' | 'denied' | 'default';
  readonly updateAvailable?: boolean;
  /** Whether the installation sets an update server (true when left out). */
  readonly updaterEnabled?: boolean;
}

export interface TrayProgram extends FakeProgram {
  readonly windows: Set<string>;
  /** Native log records as "level message". */
  readonly lines: () => string[];
  /** The options of every window the page asked to create. */
  readonly created: () => Record<string, unknown>[];
  /** Arguments of every call of the native command `cmd`. */
  readonly argsOf: (cmd: string) => (InvokeArgs | undefined)[];
  /** Error ids reported through telemetry, with the error's message. */
  readonly reported: () => [ErrorId, unknown][];
  readonly consoleLines: () => unknown[];
  sendError: MockInstance;
}

/**
 * Installs the fake program and loads the page's store. Call after `vi.resetModules()` and
 * import the modules under test afterwards, so that they share the spied telemetry.
 */
export async function installTrayProgram(options: TrayOptions = {}): Promise<TrayProgram> {
  const {
    stored = { name: 'Ann', session_id: 'sess-1' },
    windows = ['tray', 'splash'],
    hidden = [],
    toolWindowAddress = 'vantorel-page://localhost/app.html?media=image',
    online = true,
    currentLinks = null,
    lists = {},
    permitted = true,
    permissionAnswer = 'granted',
    updateAvailable = false,
    updaterEnabled = true,
  } = options;
  const consoleSpies = (['info', 'warn', 'error', 'debug'] as const).map((level) =>
    vi.spyOn(console, level).mockImplementation(() => undefined),
  );
  vi.stubGlobal('__FW_PAGE_SETTINGS__', { CONNECTIVITY_PROBE_URL: PROBE });
  vi.stubGlobal(
    'fetch',
    vi.fn(
      async (url: string) => new Response(null, { status: url === PROBE && online ? 200 : 503 }),
    ),
  );

  const program = installFakeProgram(stored, 'tray');
  const { fw } = program;
  const open = new Set(windows);
  fw.handle('plugin:window|get_all_windows', () => [...open]);
  fw.handle('plugin:webview|create_webview_window', (args) => {
    const { label } = args['options'] as { label: string };
    if (open.has(label)) throw `a window labelled ${label} exists`;
    open.add(label);
    return null;
  });
  fw.handle('plugin:window|url', () => toolWindowAddress);
  fw.handle('plugin:window|is_visible', ({ label }) => !hidden.includes(String(label)));
  fw.handle('plugin:window|close', ({ label }) => void open.delete(String(label)));
  for (const name of ['set_effects', 'show', 'set_focus', 'set_size']) {
    fw.handle(`plugin:window|${name}`, () => null);
  }
  fw.handle('plugin:deep-link|get_current', () => currentLinks);
  fw.handle('read_hand_over_list', ({ path }) => {
    const text = lists[String(path)];
    if (text === undefined) throw `not a hand-over list: ${String(path)}`;
    return text;
  });
  fw.handle('plugin:notification|is_permission_granted', () => permitted);
  fw.handle('plugin:notification|request_permission', () => permissionAnswer);
  fw.handle('plugin:notification|notify', () => null);
  fw.handle('plugin:updater|enabled', () => updaterEnabled);
  fw.handle('plugin:updater|check', () =>
    updateAvailable
      ? {
          rid: 1,
          currentVersion: '0.0.319',
          version: '0.0.320',
          date: null,
          body: null,
          rawJson: {},
        }
      : null,
  );
  fw.handle('plugin:app|version', () => '0.0.319');
  fw.handle('plugin:os|version', () => '12');
  fw.handle('get_mac_device_model', () => 'ThinkPad X1');
  fw.handle('make_movable_by_background', () => null);
  fw.handle('plugin:process|exit', () => null);

  const { telemetry } = await import('../../common/telemetry');
  const sendError = vi.spyOn(telemetry, 'sendError').mockResolvedValue();
  const { store } = await import('../../common/store');
  await store.loadStore();

  const argsOf = (cmd: string) => fw.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
  return {
    ...program,
    windows: open,
    lines: () => program.logged.map(([level, message]) => `${LEVELS[level]} ${message}`),
    created: () =>
      argsOf('plugin:webview|create_webview_window').map(
        (args) => args?.['options'] as Record<string, unknown>,
      ),
    argsOf,
    reported: () =>
      sendError.mock.calls.map(([id, failure]) => [
        id as ErrorId,
        failure instanceof Error ? failure.message : failure,
      ]),
    consoleLines: () => consoleSpies.flatMap((spy) => spy.mock.calls.map((call) => call[0])),
    sendError,
  };
}

/** Lets every queued promise callback and every pending request run. */
export async function settleAll(): Promise<void> {
  for (let round = 0; round < 5; round += 1) {
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
}
