// The catalogue's vocabulary: the tool ids, what a catalogue row holds and what every tool panel
// receives from its tab. It imports nothing of the tools, so the catalogue, the kit and every
// tool folder can use it without an import running back to the catalogue.
import type { ComponentType } from 'react';
import type { IconName } from '../common/icons';
import { toActionType } from '../common/signals';

/** Every tool's id, in catalogue order (the catalogue has one row for each; its test checks). */
export const TOOL_IDS = [
  'image-convert',
  'image-optimize',
  'image-resize',
  'image-flip',
  'image-rotate',
  'image-crop',
  'svg-optimize',
  'svg-convert',
  'video-convert',
  'video-optimize',
  'video-trim',
  'video-speed',
  'youtube-download',
  'youtube-mp3',
  'other-download',
  'audio-convert',
  'audio-optimize',
  'pdf-convert',
  'pdf-split',
  'pdf-merge',
  'pdf-compress',
  'pdf-encrypt',
  'font-convert',
  'batch-rename',
] as const;

export type ToolId = (typeof TOOL_IDS)[number];

/** The ids of the presets: further events a tool takes files under, each naming a preset. */
export const PRESET_IDS = [
  'image-flip-horizontal',
  'image-flip-vertical',
  'image-rotate-90-cw',
  'image-rotate-90-ccw',
  'image-rotate-180',
] as const;

export type PresetId = (typeof PRESET_IDS)[number];

/** The names a tool takes files under: its id, or one of its presets. */
export type IntakeId = ToolId | PresetId;

export const isToolId = (value: string): value is ToolId =>
  (TOOL_IDS as readonly string[]).includes(value);

export const isIntakeId = (value: string): value is IntakeId =>
  isToolId(value) || (PRESET_IDS as readonly string[]).includes(value);

// The download tools' signals are named after what they fetch.
const ACTION_TYPES: Partial<Record<ToolId, string>> = {
  'youtube-download': 'YOUTUBE_DOWNLOAD_VIDEO',
  'youtube-mp3': 'YOUTUBE_DOWNLOAD_MP3',
  'other-download': 'DOWNLOAD_VIDEO',
};

/** The action type of a tool's usage signal: its id in capitals with "_" ("IMAGE_CONVERT"). */
export const actionTypeOf = (id: ToolId): string => ACTION_TYPES[id] ?? toActionType(id);

/** The tabs whose tools the catalogue lists. */
export type ToolTabName = 'image' | 'video' | 'audio' | 'pdf' | 'misc';

/** What every tool panel receives from its tab. */
export interface ToolPanelProps {
  readonly tool: CatalogueEntry;
  /** The id the tab shows: the tool's own id, or one of its presets. */
  readonly action: IntakeId;
}

export type PanelLoader = () => Promise<{ default: ComponentType<ToolPanelProps> }>;

/** One row of the catalogue. */
export interface CatalogueEntry {
  readonly id: ToolId;
  readonly tab: ToolTabName;
  /** Menu group and entry. */
  readonly group: string;
  readonly title: string;
  readonly icon: IconName;
  /** The menu value when it is not the id (the other-site download). */
  readonly menuValue?: string;
  /** Preset ids: further events the tool takes files under, each naming a preset. */
  readonly presets?: readonly PresetId[];
  /** Download tools take no files at all. */
  readonly takesFiles: boolean;
  /** The file manager can send files to it (and to its presets). */
  readonly routed: boolean;
  readonly panel: PanelLoader;
}
