// Requests from the file manager: a link of the program's own scheme names a tool and a list
// file of selected paths; the files go to that tool of the tool window.
import { commands, deepLink, writeLog, type LogLevelName, type UnlistenFn } from '../../framework';
import { routeRequest } from './openers';
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { maskSecrets } from '../../common/secrets';
import { telemetry } from '../../common/telemetry';

/**
 * These lines go to the program's log only: links and list paths stay out of the page console
 * (and so out of what the error reporter records).
 */
function logNative(level: LogLevelName, message: string): void {
  writeLog(level, maskSecrets(message)).catch(() => undefined);
}

/** The paths of a list file: one per line feed, empty lines skipped, nothing trimmed. */
export function listedPaths(text: string): string[] {
  return text.split('\n').filter((line) => line !== '');
}

/**
 * Reads the list file of a menu request and routes its paths to the tool named by `action`
 * (first values of the query). The file is read before the tool is looked at, so an unreadable
 * file is reported even for a tool that is not routed. Never fails.
 */
export async function handleMenuDeepLink(query: URLSearchParams): Promise<void> {
  const action = query.get('action');
  const file = query.get('file');
  if (action === null || action === '' || file === null || file === '') return;
  logNative('info', `Handling menu deep link: ${action} ${file}`);
  try {
    // Only the hand-over folder's own files are read: a link can come from any program.
    const files = listedPaths(await commands.readHandOverList(file));
    routeRequest(action, files);
  } catch (failure) {
    logNative('error', `Error handling menu deep link: ${getErrorMessage(failure)}`);
    void telemetry.sendError('MenuDeepLinkError', failure);
  }
}

/**
 * Takes one link in. Any link whose text contains "menu" counts as a menu request; others are
 * only logged. Never fails.
 */
export async function handleDeepLink(url: unknown): Promise<void> {
  if (typeof url !== 'string' || url === '') return;
  logNative('info', `Processing deep link: ${url}`);
  try {
    const parsed = new URL(url);
    if (url.includes('menu')) await handleMenuDeepLink(parsed.searchParams);
  } catch (failure) {
    logNative('error', `Error handling deep link: ${getErrorMessage(failure)}`);
    void telemetry.sendError('DeepLinkError', failure);
  }
}

/**
 * Listens for links delivered while the page runs: the first link of each delivery is taken
 * in, the others are dropped. Deliveries are handled independently, never queued.
 */
export async function startDeepLinkIntake(): Promise<UnlistenFn> {
  try {
    return await deepLink.onOpenUrl((urls) => {
      void handleDeepLink(Array.isArray(urls) ? urls[0] : undefined);
    });
  } catch (failure) {
    error(`Error listening for deep links: ${getErrorMessage(failure)}`);
    return () => undefined;
  }
}
