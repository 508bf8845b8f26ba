// Opening the program's windows, all the same way: created hidden and transparent, given the
// dark translucent material, then shown and focused.
import {
  getWindow,
  listen,
  notification,
  WebviewWindow,
  type Window,
  type WebviewWindowOptions,
} from '../framework';
import { getErrorMessage } from './errors';
import { error } from './log';

/** What a caller may set beyond the address and title; width and height always. */
export type WindowOptions = Omit<WebviewWindowOptions, 'url' | 'title'> & {
  readonly width: number;
  readonly height: number;
};

/** The tool window's page sends this once, when it has mounted. */
export const APP_READY_EVENT = 'app-ready';
/** Tells an open settings window which tab to show. */
export const SET_TAB_EVENT = 'set-tab';
/** Corner radius of the window material, in points. */
const MATERIAL_RADIUS = 10;

/**
 * The window labelled `label`: an open one is focused (not awaited) and returned as it is, with
 * no callback. Otherwise a new one is created with the common options (the caller's over them)
 * and returned at once; once it exists it gets the material, then is shown, then focused. The
 * first `app-ready` heard after the call, from any window, runs `callback` once.
 */
export async function openWindow(
  url: string,
  label: string,
  title: string,
  options: WindowOptions,
  callback?: (window: Window) => void,
): Promise<Window> {
  const existing = await getWindow(label);
  if (existing !== null) {
    void existing.setFocus().catch(() => undefined);
    return existing;
  }

  const window = new WebviewWindow(label, {
    title,
    transparent: true,
    titleBarStyle: 'overlay',
    visible: false,
    hiddenTitle: true,
    url,
    ...options,
  });
  // A refused creation is not the caller's failure: the window is just never presented.
  window.created.then(
    () => present(window),
    () => undefined,
  );
  if (callback !== undefined) {
    const stopReady = await listen(APP_READY_EVENT, () => {
      stopReady();
      callback(window);
    });
  }
  return window;
}

async function present(window: Window): Promise<void> {
  try {
    await window.setEffects({ effects: ['hudWindow'], radius: MATERIAL_RADIUS });
    await window.show();
    await window.setFocus();
  } catch (failure) {
    error(`Error showing window ${window.label}: ${getErrorMessage(failure)}`);
  }
}

/**
 * Brings the settings window forward on `tab`, or opens it there. Returns the open window, or
 * nothing while a new one is being opened.
 */
export async function openSettings(tab: string): Promise<Window | undefined> {
  const existing = await getWindow('settings');
  if (existing !== null) {
    void existing.emit(SET_TAB_EVENT, tab).catch(() => undefined);
    void existing.show().catch(() => undefined);
    void existing.setFocus().catch(() => undefined);
    return existing;
  }
  void openWindow(`settings.html?tab=${encodeURIComponent(tab)}`, 'settings', 'Settings', {
    width: 640,
    height: 480,
    resizable: false,
  }).catch((failure: unknown) => error(`Error opening settings: ${getErrorMessage(failure)}`));
  return undefined;
}

/** Shows a system notification; a failure is logged, never passed on. */
export function showNotification(title: string, message: string): void {
  notification.sendNotification({ title, body: message }).catch((failure: unknown) => {
    error(`Error sending notification: ${getErrorMessage(failure)}`);
  });
}
