// The entries of the tray menu, top to bottom.
import type { QuitEntry } from './quit';

/** A clickable entry; a disabled one is dimmed and does nothing. */
export interface LabeledMenu {
  readonly id: string;
  readonly label: string;
  readonly action: () => void;
  readonly disabled?: boolean;
}

/** A horizontal rule between groups of entries. */
export type MenuSeparator = 'separator';

/** The line that shows the program's version. */
export type VersionLine = 'version';

export type MenuItem = LabeledMenu | MenuSeparator | VersionLine;

export interface MenuActions {
  readonly open: () => void;
  readonly settings: () => void;
  readonly quit: () => void;
}

/** The menu as it is drawn; only the quit entry changes while the page runs. */
export function trayMenu(quit: QuitEntry, actions: MenuActions): MenuItem[] {
  return [
    { id: 'vantorel', label: 'Open Vantorel', action: actions.open },
    { id: 'settings', label: 'Settings', action: actions.settings },
    'separator',
    'version',
    'separator',
    { id: 'quit', label: quit.label, action: actions.quit, disabled: quit.disabled },
  ];
}
