import { byValue, menuOf, row, type TabTools, type ToolRow } from '../lib/tools';

const GROUP = 'PDF Tools';

const ROWS: readonly ToolRow[] = [
  row(GROUP, 'Convert PDF', 'pdf-convert', 'pdf-convert'),
  row(GROUP, 'Split PDF', 'pdf-split', 'pdf-split'),
  row(GROUP, 'Merge PDF', 'pdf-merge', 'pdf-merge'),
  row(GROUP, 'Compress PDF', 'pdf-compress', 'pdf-compress'),
  row(GROUP, 'Encrypt PDF', 'pdf-encrypt', 'lock'),
];

export const PDF_TOOLS: TabTools = {
  routingEvent: 'transform-pdf',
  defaultTool: 'pdf-convert',
  logsRequests: false,
  menu: menuOf(ROWS),
  toolFor: byValue(ROWS),
};
