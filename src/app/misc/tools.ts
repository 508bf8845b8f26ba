import { byValue, menuOf, row, type TabTools, type ToolRow } from '../lib/tools';

const ROWS: readonly ToolRow[] = [
  row('Font Tools', 'Convert Font', 'font-convert', 'font'),
  row('File Tools', 'Batch Rename', 'batch-rename', 'rename'),
];

export const MISC_TOOLS: TabTools = {
  routingEvent: 'transform-misc',
  defaultTool: 'font-convert',
  logsRequests: false,
  menu: menuOf(ROWS),
  toolFor: byValue(ROWS),
};
