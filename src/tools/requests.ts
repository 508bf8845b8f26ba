// What the tray page sends the tool window, and how the tool window's tabs read it: which tab to
// show and the files for one tool.
import { error } from '../common/log';
import { telemetry } from '../common/telemetry';
import { isIntakeId, type IntakeId } from './panel';

/** A tab of the tool window, as its page parameter `media` and the `activate` event name it. */
export type AppTab = 'image' | 'video' | 'audio' | 'pdf' | 'misc' | 'text' | 'settings';

/** The tabs a request can be routed to. */
export type RoutedTab = Extract<AppTab, 'image' | 'video' | 'audio' | 'pdf' | 'misc'>;

/** The files of one request and the tool (or preset) that is to receive them. */
export interface TransformRequest {
  readonly action: IntakeId;
  readonly files: readonly string[];
}

/** The tab the tool window shows first when its address names none. */
export const DEFAULT_TAB: AppTab = 'image';

/** Sent to an open tool window with the tab it is to show. */
export const ACTIVATE_EVENT = 'activate';

/** The event under which each tab takes its requests. */
export const TRANSFORM_EVENT = {
  media: 'transform-media',
  pdf: 'transform-pdf',
  misc: 'transform-misc',
} as const;

export type TransformEvent = (typeof TRANSFORM_EVENT)[keyof typeof TRANSFORM_EVENT];

/**
 * The request in `payload`: undefined when it is none (no tool id, no list of paths), null for
 * a request naming a tool the catalogue does not know, which is reported and goes nowhere.
 */
export function parseTransformRequest(payload: unknown): TransformRequest | null | undefined {
  if (typeof payload !== 'object' || payload === null) return undefined;
  const { action, files } = payload as { action?: unknown; files?: unknown };
  if (typeof action !== 'string' || action === '' || !Array.isArray(files)) return undefined;
  if (!isIntakeId(action)) {
    reportUnknownTool(action);
    return null;
  }
  return { action, files: files.filter((file): file is string => typeof file === 'string') };
}

/**
 * A request or page address named no tool: its files go nowhere, so the user and the error
 * reports must hear of it. The id is quoted so that odd characters show.
 */
export function reportUnknownTool(action: string): void {
  const failure = new Error(`Unknown tool requested: ${JSON.stringify(action)}`);
  error(failure.message);
  void telemetry.sendError('UnknownToolError', failure);
}
