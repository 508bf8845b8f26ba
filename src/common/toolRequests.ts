// What the tray page sends the tool window, and how the tool window's tabs read it: which tab to
// show and the files for one tool.

/** A tab of the tool window, as its page parameter `media` and the `activate` event name it. */
export type AppTab = 'image' | 'video' | 'audio' | 'pdf' | 'misc' | 'text' | 'settings';

/** The tabs a request can be routed to. */
export type RoutedTab = Extract<AppTab, 'image' | 'video' | 'audio' | 'pdf' | 'misc'>;

/** The lower-case hyphenated id of one tool, e.g. "image-convert" or "batch-rename". */
export type ToolId = string;

/** The files of one request and the tool that is to receive them. */
export interface TransformRequest {
  readonly action: ToolId;
  readonly files: readonly string[];
}

/** The tab the tool window shows first when its address names none. */
export const DEFAULT_TAB: AppTab = 'image';

/** Sent to an open tool window with the tab it is to show. */
export const ACTIVATE_EVENT = 'activate';
/** Sent by a tool of the tool window once it can take files. */
export { FEATURE_READY_EVENT } from './featureFrame';

/** The event under which each tab takes its requests. */
export const TRANSFORM_EVENT = {
  media: 'transform-media',
  pdf: 'transform-pdf',
  misc: 'transform-misc',
} as const;

export type TransformEvent = (typeof TRANSFORM_EVENT)[keyof typeof TRANSFORM_EVENT];
