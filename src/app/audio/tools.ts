import { byValue, menuOf, row, type TabTools, type ToolRow } from '../lib/tools';

const ROWS: readonly ToolRow[] = [
  row('Audio Tools', 'Convert Audio', 'audio-convert', 'audio-list'),
  row('Audio Tools', 'Optimize Audio', 'audio-optimize', 'mic-sparkle'),
];

export const AUDIO_TOOLS: TabTools = {
  routingEvent: 'transform-media',
  defaultTool: 'audio-convert',
  logsRequests: false,
  menu: menuOf(ROWS),
  toolFor: byValue(ROWS),
};
