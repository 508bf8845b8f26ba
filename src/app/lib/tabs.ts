// The tabs of the tool window's left column.
import type { IconName } from '../../common/icons';

import type { AppTab } from '../../tools/requests';

export type { AppTab };

export interface TabCell {
  readonly tab: AppTab;
  /** Shown under the icon; the settings cell has none. */
  readonly label?: string;
  readonly icon: IconName;
}

/** The cells from the top, the Text cell included (it shows only for some users). */
export const TOP_TABS: readonly TabCell[] = [
  { tab: 'image', label: 'Image', icon: 'image' },
  { tab: 'video', label: 'Video', icon: 'video' },
  { tab: 'audio', label: 'Audio', icon: 'audio' },
  { tab: 'pdf', label: 'PDF', icon: 'pdf' },
  { tab: 'misc', label: 'Misc', icon: 'actions' },
  { tab: 'text', label: 'Text', icon: 'write' },
];

/** The cell at the bottom of the column. */
export const SETTINGS_TAB: TabCell = { tab: 'settings', icon: 'settings3' };

/** The tab shown when the page address names none. */
export { DEFAULT_TAB } from '../../tools/requests';
