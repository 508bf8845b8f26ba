// The user's settings record, kept in the store under the key `settings`.

export interface Settings {
  /** Stored with the defaults; nothing acts on it. */
  default: boolean;
  /** Whether the global shortcut is registered. */
  enableHotkey: boolean;
  /** The chosen shortcut: modifier names and a key joined by "+". */
  hotkey: string;
  /** Launch at login, as last set in the settings window. */
  launchOnStartup: boolean;
  /** Stored with the defaults; nothing acts on it. */
  enableAutoUpdate: boolean;
  /** True once the user has switched launch at login; the live state is shown from then on. */
  autoLaunchToggled: boolean;
  /** A tool that receives files from the file manager runs at once with its last options. */
  enableAutoStart: boolean;
  /** Folder of temporary files; empty means the system's temporary folder. */
  tempFolder: string;
}

export const DEFAULT_SETTINGS: Readonly<Settings> = Object.freeze({
  default: true,
  enableHotkey: true,
  hotkey: 'Cmd+Alt+S',
  launchOnStartup: false,
  enableAutoUpdate: true,
  autoLaunchToggled: false,
  enableAutoStart: false,
  tempFolder: '',
});

/**
 * The record the settings window shows: the stored record completed field by field with the
 * defaults, stored values winning. Fields the defaults do not know are kept, so writing the
 * record back loses nothing. Anything but a stored record gives the defaults.
 */
export function withDefaultSettings(stored: unknown): Settings {
  return isSettingsRecord(stored)
    ? ({ ...DEFAULT_SETTINGS, ...stored } as Settings)
    : { ...DEFAULT_SETTINGS };
}

/** True when `value` is a stored settings record (an object), whatever it holds. */
export function isSettingsRecord(value: unknown): value is Partial<Settings> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
