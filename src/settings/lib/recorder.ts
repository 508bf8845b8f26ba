// The shortcut recorder's rules, apart from the view: which key events record, clear, commit
// or end a recording.
import { isUsableShortcut, shortcutText } from './shortcut';

export interface Recording {
  /** Whether the recorder's field is shown instead of the shortcut button. */
  readonly editMode: boolean;
  /** Key codes in the order they were pressed, modifiers included. */
  readonly keys: readonly string[];
  /** The last Enter found no usable shortcut in `keys`; cleared by the next change. */
  readonly refused: boolean;
}

export const IDLE: Recording = { editMode: false, keys: [], refused: false };
export const RECORDING: Recording = { editMode: true, keys: [], refused: false };

export type RecorderEvent =
  | { readonly type: 'keydown'; readonly code: string }
  | { readonly type: 'keyup' }
  | { readonly type: 'blur' };

export interface RecorderStep {
  readonly next: Recording;
  /** The shortcut text to register, on an Enter over a usable recording. */
  readonly commit?: string;
}

/** One key event of the field. */
export function recorderStep(state: Recording, event: RecorderEvent): RecorderStep {
  switch (event.type) {
    case 'blur':
      return { next: IDLE };
    case 'keyup':
      // A combination needs two keys held together before the first one is let go.
      return { next: state.keys.length < 2 ? IDLE : state };
    case 'keydown':
      return keyDown(state, event.code);
  }
}

function keyDown(state: Recording, code: string): RecorderStep {
  // Also swallows the key repeat of a held key.
  if (state.keys.includes(code)) return { next: state };
  if (code === 'Enter') {
    if (!isUsableShortcut(state.keys)) return { next: { ...state, refused: true } };
    return { next: state, commit: shortcutText(state.keys) };
  }
  if (code === 'Backspace') return { next: { ...state, keys: [], refused: false } };
  return { next: { ...state, keys: [...state.keys, code], refused: false } };
}
