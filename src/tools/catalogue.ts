// Every tool of the tool window, once: its tab, its menu entry, the events it takes files
// under and its panel (loaded when first shown). Tabs, menus, the tab routing and the
// file-manager actions are derived from this list or checked against it.
import type { ComponentType } from 'react';
import type { IconName } from '../common/icons';
import type { ToolPanelProps } from './panel';

/** The tabs whose tools are listed here. */
export type ToolTabName = 'image' | 'video' | 'audio' | 'pdf' | 'misc';

export type PanelLoader = () => Promise<{ default: ComponentType<ToolPanelProps> }>;

export interface CatalogueEntry {
  readonly id: string;
  readonly tab: ToolTabName;
  /** Menu group and entry. */
  readonly group: string;
  readonly title: string;
  readonly icon: IconName;
  /** The menu value when it is not the id (the other-site download). */
  readonly menuValue?: string;
  /** Preset ids: further events the tool takes files under, each naming a preset. */
  readonly presets?: readonly string[];
  /** Download tools take no files at all. */
  readonly takesFiles: boolean;
  /** The file manager can send files to it (and to its presets). */
  readonly routed: boolean;
  readonly panel: PanelLoader;
}

const placeholder: PanelLoader = () => import('./PlaceholderPanel');

export const TOOLS = [
  {
    id: 'image-convert',
    tab: 'image',
    group: 'Image Tools',
    title: 'Convert Image',
    icon: 'image-gallery',
    takesFiles: true,
    routed: true,
    panel: () => import('./image/convert/ConvertPanel'),
  },
  {
    id: 'image-optimize',
    tab: 'image',
    group: 'Image Tools',
    title: 'Optimize Image',
    icon: 'image-sparkle',
    takesFiles: true,
    routed: true,
    panel: () => import('./image/optimize/OptimizePanel'),
  },
  {
    id: 'image-resize',
    tab: 'image',
    group: 'Image Tools',
    title: 'Resize Image',
    icon: 'resize',
    takesFiles: true,
    routed: true,
    panel: () => import('./image/resize/ResizePanel'),
  },
  {
    id: 'image-flip',
    tab: 'image',
    group: 'Image Tools',
    title: 'Flip Image',
    icon: 'flip',
    presets: ['image-flip-horizontal', 'image-flip-vertical'],
    takesFiles: true,
    routed: true,
    panel: () => import('./image/flip/FlipPanel'),
  },
  {
    id: 'image-rotate',
    tab: 'image',
    group: 'Image Tools',
    title: 'Rotate Image',
    icon: 'rotate',
    presets: ['image-rotate-90-cw', 'image-rotate-90-ccw', 'image-rotate-180'],
    takesFiles: true,
    routed: true,
    panel: () => import('./image/rotate/RotatePanel'),
  },
  {
    id: 'image-crop',
    tab: 'image',
    group: 'Image Tools',
    title: 'Crop Image',
    icon: 'crop',
    takesFiles: true,
    routed: true,
    panel: () => import('./image/crop/CropPanel'),
  },
  {
    id: 'svg-optimize',
    tab: 'image',
    group: 'Image Tools',
    title: 'SVG Optimizer',
    icon: 'image-gallery',
    takesFiles: true,
    routed: false,
    panel: () => import('./image/svg-optimize/SvgOptimizePanel'),
  },
  {
    id: 'svg-convert',
    tab: 'image',
    group: 'Image Tools',
    title: 'SVG Convert',
    icon: 'image-gallery',
    takesFiles: true,
    routed: false,
    panel: () => import('./image/svg-convert/SvgConvertPanel'),
  },
  {
    id: 'video-convert',
    tab: 'video',
    group: 'Video Tools',
    title: 'Convert Video',
    icon: 'media-library',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'video-optimize',
    tab: 'video',
    group: 'Video Tools',
    title: 'Optimize Video',
    icon: 'media-library-sparkle',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'video-trim',
    tab: 'video',
    group: 'Video Tools',
    title: 'Trim Video',
    icon: 'clapperboard',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'video-speed',
    tab: 'video',
    group: 'Video Tools',
    title: 'Change Speed',
    icon: 'fast-forward',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'youtube-download',
    tab: 'video',
    group: 'Youtube Tools',
    title: 'Download Video',
    icon: 'youtube-download',
    takesFiles: false,
    routed: false,
    panel: placeholder,
  },
  {
    id: 'youtube-mp3',
    tab: 'video',
    group: 'Youtube Tools',
    title: 'Download MP3',
    icon: 'youtube-mp3',
    takesFiles: false,
    routed: false,
    panel: placeholder,
  },
  {
    id: 'other-download',
    tab: 'video',
    group: 'Other Media',
    title: 'Download Video',
    icon: 'video',
    menuValue: 'other',
    takesFiles: false,
    routed: false,
    panel: placeholder,
  },
  {
    id: 'audio-convert',
    tab: 'audio',
    group: 'Audio Tools',
    title: 'Convert Audio',
    icon: 'audio-list',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'audio-optimize',
    tab: 'audio',
    group: 'Audio Tools',
    title: 'Optimize Audio',
    icon: 'mic-sparkle',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'pdf-convert',
    tab: 'pdf',
    group: 'PDF Tools',
    title: 'Convert PDF',
    icon: 'pdf-convert',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'pdf-split',
    tab: 'pdf',
    group: 'PDF Tools',
    title: 'Split PDF',
    icon: 'pdf-split',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'pdf-merge',
    tab: 'pdf',
    group: 'PDF Tools',
    title: 'Merge PDF',
    icon: 'pdf-merge',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'pdf-compress',
    tab: 'pdf',
    group: 'PDF Tools',
    title: 'Compress PDF',
    icon: 'pdf-compress',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'pdf-encrypt',
    tab: 'pdf',
    group: 'PDF Tools',
    title: 'Encrypt PDF',
    icon: 'lock',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
  {
    id: 'font-convert',
    tab: 'misc',
    group: 'Font Tools',
    title: 'Convert Font',
    icon: 'font',
    takesFiles: true,
    routed: false,
    panel: placeholder,
  },
  {
    id: 'batch-rename',
    tab: 'misc',
    group: 'File Tools',
    title: 'Batch Rename',
    icon: 'rename',
    takesFiles: true,
    routed: true,
    panel: placeholder,
  },
] as const satisfies readonly CatalogueEntry[];

export type Tool = (typeof TOOLS)[number];
export type ToolId = Tool['id'];

/** Every event a tool takes files under: its id, then its presets. */
export function intakeEvents(tool: CatalogueEntry): readonly string[] {
  return [tool.id, ...(tool.presets ?? [])];
}

/** The tool with the id `id`, compared exactly. */
export function toolById(id: string): CatalogueEntry | undefined {
  return TOOLS.find((tool) => tool.id === id);
}

/** The tools of one tab, in menu order; the first is the tab's default tool. */
export function toolsOfTab(tab: ToolTabName): readonly CatalogueEntry[] {
  return TOOLS.filter((tool) => tool.tab === tab);
}
