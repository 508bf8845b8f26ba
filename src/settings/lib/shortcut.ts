// Key names of the shortcut recorder: how recorded keys become a shortcut text, how a text is
// shown, and which recordings are worth sending to the native registration at all.

const NORMAL_KEYS: Readonly<Record<string, string>> = {
  ControlLeft: 'Control',
  ControlRight: 'Control',
  AltLeft: 'Alt',
  AltRight: 'Alt',
  ShiftLeft: 'Shift',
  ShiftRight: 'Shift',
  MetaLeft: 'Cmd',
  MetaRight: 'Cmd',
  // WebKitGTK on X11 names the Super keys by their older code values.
  OSLeft: 'Cmd',
  OSRight: 'Cmd',
};

/** The modifier name of a side-specific key code; any other code stays as it is. */
export function getNormalKey(code: string): string {
  return NORMAL_KEYS[code] ?? code;
}

const SYMBOLS: Readonly<Record<string, string>> = {
  Control: '⌃',
  ControlLeft: '⌃',
  ControlRight: '⌃',
  Alt: '⌥',
  AltLeft: '⌥',
  AltRight: '⌥',
  Shift: '⇧',
  ShiftLeft: '⇧',
  ShiftRight: '⇧',
  Cmd: '⌘',
  Meta: '⌘',
  MetaLeft: '⌘',
  MetaRight: '⌘',
  OSLeft: '⌘',
  OSRight: '⌘',
  super: '⌘',
};

/** What the recorder shows for a key or modifier name: its symbol, or the name without "Key". */
export function getSymbol(name: string): string {
  return SYMBOLS[name] ?? name.replace('Key', '');
}

/** A stored shortcut text as the shortcut button shows it: "Cmd+Alt+S" reads "⌘ ⌥ S". */
export function shortcutLabel(hotkey: string): string {
  return hotkey.split('+').map(getSymbol).join(' ');
}

/** The recorder's field text while keys are held. */
export function recordedLabel(keys: readonly string[]): string {
  return keys.map(getSymbol).join(' + ');
}

/** The shortcut text of the recorded key codes, in the order they were pressed. */
export function shortcutText(keys: readonly string[]): string {
  return keys.map(getNormalKey).join('+');
}

const MODIFIERS = new Set(['Control', 'Alt', 'Shift', 'Cmd']);

/**
 * Whether a recording names a shortcut worth registering: one or more modifiers, then exactly
 * one other key. A key alone would be taken from every other program system-wide, and an
 * empty or misordered recording is no shortcut at all.
 */
export function isUsableShortcut(keys: readonly string[]): boolean {
  const names = keys.map(getNormalKey);
  const key = names.at(-1);
  if (key === undefined || MODIFIERS.has(key)) return false;
  const modifiers = names.slice(0, -1);
  return modifiers.length > 0 && modifiers.every((name) => MODIFIERS.has(name));
}
