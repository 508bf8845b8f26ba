// Opening the tool window on a tab and handing it one request once the tab can take it.
import { getWindow, once, WebviewWindow, type UnlistenFn, type Window } from '../../framework';
import { getErrorMessage } from '../../common/errors';
import { error, info } from '../../common/log';
import type { Plausible } from '../../common/pageAnalytics';
import { telemetry } from '../../common/telemetry';
import { openWindow, type WindowOptions } from '../../common/windows';
import { FEATURE_READY_EVENT } from '../../common/featureFrame';
import type { IntakeId } from '../../tools/panel';
import { ACTIVATE_EVENT, type RoutedTab } from '../../tools/requests';
import { shownTab, toolWindowAddress } from '../../tools/toolWindowAddress';
import { beginToolWindowCreation, toolWindowMounted } from './toolWindowMount';

export const TOOL_WINDOW = 'app';
const TOOL_WINDOW_TITLE = 'Vantorel';
const ROUTED_WINDOW: WindowOptions = { width: 915, height: 520, minWidth: 915, minHeight: 400 };

/** Hands the request to the tool window; runs once per request. */
export type OnToolWindowReady = (window: Window) => void;

/** Counts an opening of the tool window in the page analytics, where the page runs them. */
export function recordOpenVantorel(): void {
  const plausible: Plausible | undefined =
    typeof window === 'undefined' ? undefined : window.plausible;
  if (typeof plausible === 'function') plausible('open-vantorel');
}

/**
 * Opens the tool window at `address`, or focuses the open one (then without `onReady`). The
 * creation is tracked until the window's page mounts, so that requests meanwhile wait for it.
 */
export async function createToolWindow(
  address: string,
  options: WindowOptions,
  onReady?: OnToolWindowReady,
): Promise<Window> {
  const giveUp = await beginToolWindowCreation();
  let opened: Window;
  try {
    opened = await openWindow(address, TOOL_WINDOW, TOOL_WINDOW_TITLE, options, onReady);
  } catch (failure) {
    giveUp();
    throw failure;
  }
  if (opened instanceof WebviewWindow) opened.created.catch(giveUp);
  else giveUp();
  return opened;
}

/**
 * Brings the open tool window to `type` and hands it the request: at once when it shows that
 * tab already, else when the first tool of the newly shown tab is ready.
 */
async function handOver(
  toolWindow: Window,
  type: RoutedTab,
  onReady?: OnToolWindowReady,
): Promise<void> {
  const alreadyShown = shownTab(await toolWindow.url()) === type;
  let stopWaiting: UnlistenFn | undefined;
  if (!alreadyShown && onReady !== undefined) {
    stopWaiting = await once(FEATURE_READY_EVENT, () => onReady(toolWindow));
  }
  try {
    await toolWindow.emit(ACTIVATE_EVENT, type);
    await toolWindow.setFocus();
  } catch (failure) {
    // The request is reported as dropped, so it must not turn up later either.
    stopWaiting?.();
    throw failure;
  }
  if (alreadyShown) onReady?.(toolWindow);
}

/**
 * Shows the tool window on the tab `type` and runs `onReady` once, when that tab can take a
 * request. A new window starts on the tab (and on the tool `action`). Never fails: a failure
 * is logged and reported, and the request is dropped.
 */
export async function openVantorel(
  type: RoutedTab,
  onReady?: OnToolWindowReady,
  action?: IntakeId,
): Promise<void> {
  info(`Opening Vantorel: ${type} `);
  try {
    const existing = await getWindow(TOOL_WINDOW);
    if (existing !== null) {
      await toolWindowMounted();
      await handOver(existing, type, onReady);
      return;
    }
    const opened = await createToolWindow(toolWindowAddress(type, action), ROUTED_WINDOW, onReady);
    if (opened instanceof WebviewWindow) {
      recordOpenVantorel();
    } else {
      // Another request created the window after the look-up: join it as an open window.
      await toolWindowMounted();
      await handOver(opened, type, onReady);
    }
  } catch (failure) {
    error(`Error opening Vantorel: ${getErrorMessage(failure)}`);
    void telemetry.sendError('OpenVantorelError', failure);
  }
}
