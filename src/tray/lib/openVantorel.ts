// "Open Vantorel" from the tray menu, a reopen of the program and the end of the tray's start.
import { deepLink } from '../../framework';
import { createToolWindow, recordOpenVantorel } from './toolWindow';
import { handleDeepLink } from './deeplink';
import { getErrorMessage } from '../../common/errors';
import { error, info } from '../../common/log';
import { telemetry } from '../../common/telemetry';

/** Without `media` the tool window starts on its default tab. */
const PLAIN_ADDRESS = 'app.html?vantorel';

/**
 * Replays the latest delivered link when there is one (the tool window then opens only through
 * that request), else opens the tool window or focuses the open one. Never fails.
 */
export async function openVantorel(): Promise<void> {
  try {
    const links = await deepLink.getCurrent();
    const current = links ?? [];
    info(`Opening Vantorel: ${current.length === 0 ? 'null' : current.join(',')}`);
    const [first] = current;
    if (first !== undefined) {
      await handleDeepLink(first);
      return;
    }
    await createToolWindow(PLAIN_ADDRESS, { width: 915, height: 520, minWidth: 915 });
    recordOpenVantorel();
  } catch (failure) {
    error(`Error opening Vantorel: ${getErrorMessage(failure)}`);
    void telemetry.sendError('OpenVantorelError', failure);
  }
}
