import { byValue, menuOf, row, type TabTools, type ToolRow } from '../lib/tools';

const ROWS: readonly ToolRow[] = [
  row('Video Tools', 'Convert Video', 'video-convert', 'media-library'),
  row('Video Tools', 'Optimize Video', 'video-optimize', 'media-library-sparkle'),
  row('Video Tools', 'Trim Video', 'video-trim', 'clapperboard'),
  row('Video Tools', 'Change Speed', 'video-speed', 'fast-forward'),
  row('Youtube Tools', 'Download Video', 'youtube-download', 'youtube-download', {
    takesFiles: false,
  }),
  row('Youtube Tools', 'Download MP3', 'youtube-mp3', 'youtube-mp3', { takesFiles: false }),
  row('Other Media', 'Download Video', 'other', 'video', {
    id: 'other-download',
    takesFiles: false,
  }),
];

export const VIDEO_TOOLS: TabTools = {
  routingEvent: 'transform-media',
  defaultTool: 'video-convert',
  logsRequests: false,
  menu: menuOf(ROWS),
  toolFor: byValue(ROWS),
};
