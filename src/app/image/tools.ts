import { byValue, menuOf, row, type TabTools, type ToolRow } from '../lib/tools';

const GROUP = 'Image Tools';

export const FLIP_PRESETS = ['image-flip-horizontal', 'image-flip-vertical'];
export const ROTATE_PRESETS = ['image-rotate-90-cw', 'image-rotate-90-ccw', 'image-rotate-180'];

const ROWS: readonly ToolRow[] = [
  row(GROUP, 'Convert Image', 'image-convert', 'image-gallery'),
  row(GROUP, 'Optimize Image', 'image-optimize', 'image-sparkle'),
  row(GROUP, 'Resize Image', 'image-resize', 'resize'),
  row(GROUP, 'Flip Image', 'image-flip', 'flip', { presets: FLIP_PRESETS }),
  row(GROUP, 'Rotate Image', 'image-rotate', 'rotate', { presets: ROTATE_PRESETS }),
  row(GROUP, 'Crop Image', 'image-crop', 'crop'),
  row(GROUP, 'SVG Optimizer', 'svg-optimize', 'image-gallery'),
  row(GROUP, 'SVG Convert', 'svg-convert', 'image-gallery'),
];

const exact = byValue(ROWS);

/** The Image tab: every id names its tool exactly, but any flip or rotate id is a preset. */
export const PHOTO_TOOLS: TabTools = {
  routingEvent: 'transform-media',
  defaultTool: 'image-convert',
  logsRequests: true,
  menu: menuOf(ROWS),
  toolFor: (id) => {
    if (id.startsWith('image-flip')) return exact('image-flip');
    if (id.startsWith('image-rotate')) return exact('image-rotate');
    return exact(id);
  },
};
