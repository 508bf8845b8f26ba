// The routes of a file-manager request: which tab and which event take the files of a tool.
import type { Window } from '../../framework';
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { telemetry } from '../../common/telemetry';
import { isIntakeId, type IntakeId } from '../../tools/panel';
import {
  reportUnknownTool,
  TRANSFORM_EVENT,
  type RoutedTab,
  type TransformEvent,
} from '../../tools/requests';
import { openVantorel, type OnToolWindowReady } from './toolWindow';

const MEDIA_TABS: readonly (readonly [prefix: string, tab: RoutedTab])[] = [
  ['image-', 'image'],
  ['video-', 'video'],
  ['audio-', 'audio'],
];

const BATCH_RENAME = 'batch-rename';

/** The routine that sends the request under `event` once the tool window can take it. */
function deliver(
  event: TransformEvent,
  action: IntakeId,
  files: readonly string[],
): OnToolWindowReady {
  return (toolWindow: Window) => {
    toolWindow.emit(event, { action, files }).catch((failure: unknown) => {
      error(`Error opening Vantorel: ${getErrorMessage(failure)}`);
      void telemetry.sendError('OpenVantorelError', failure);
    });
  };
}

/**
 * Opens the image, video or audio tab, by the prefix of `action`, on the tool `action` and
 * hands it the files. Returns before the window is open.
 */
export async function openMediaTransformer(
  files: readonly string[],
  action: IntakeId,
): Promise<void> {
  const tab = MEDIA_TABS.find(([prefix]) => action.startsWith(prefix))?.[1];
  if (tab === undefined) throw new Error(`Unsupported action: ${action}`);
  void openVantorel(tab, deliver(TRANSFORM_EVENT.media, action, files), action);
}

/**
 * Opens the PDF tab and hands it the files. A new window starts on the tab's first tool; the
 * tab switches to `action` when the request arrives.
 */
export async function openPdfTransformer(
  files: readonly string[],
  action: IntakeId,
): Promise<void> {
  void openVantorel('pdf', deliver(TRANSFORM_EVENT.pdf, action, files));
}

/** Opens the tab of the other tools and hands the files to the batch renamer. */
export async function openBatchRename(files: readonly string[]): Promise<void> {
  void openVantorel('misc', deliver(TRANSFORM_EVENT.misc, BATCH_RENAME, files));
}

/**
 * The tab a file-manager request for `action` (as the link names it) is routed to, or
 * undefined when it is dropped.
 */
export function routedTabOf(action: string): RoutedTab | undefined {
  const media = MEDIA_TABS.find(([prefix]) => action.startsWith(prefix));
  if (media !== undefined) return media[1];
  if (action.startsWith('pdf-')) return 'pdf';
  if (action === BATCH_RENAME) return 'misc';
  return undefined;
}

/**
 * Starts the opener for the tool `action` (as the link names it) without waiting for it. A
 * tool that cannot take files this way is dropped without a message; a name of a routed tab
 * that is no tool of the catalogue is reported, and its tab opens on its default tool with
 * the files going nowhere.
 */
export function routeRequest(action: string, files: readonly string[]): void {
  const tab = routedTabOf(action);
  if (tab === undefined) return;
  if (!isIntakeId(action)) {
    reportUnknownTool(action);
    void openVantorel(tab);
    return;
  }
  if (tab === 'pdf') void openPdfTransformer(files, action);
  else if (tab === 'misc') void openBatchRename(files);
  else void openMediaTransformer(files, action);
}
