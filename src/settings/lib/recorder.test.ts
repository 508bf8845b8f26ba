import { describe, expect, it } from 'vitest';
import { IDLE, RECORDING, recorderStep, type RecorderEvent, type Recording } from './recorder';
import { getSymbol, isUsableShortcut, recordedLabel, shortcutLabel } from './shortcut';

const down = (code: string): RecorderEvent => ({ type: 'keydown', code });
const up: RecorderEvent = { type: 'keyup' };

/** Plays the events from a fresh recording; gives the last state and every committed text. */
function play(events: RecorderEvent[]): { state: Recording; commits: string[] } {
  let state = RECORDING;
  const commits: string[] = [];
  for (const event of events) {
    const step = recorderStep(state, event);
    state = step.next;
    if (step.commit !== undefined) commits.push(step.commit);
  }
  return { state, commits };
}

describe('the shortcut recorder', () => {
  it.each([
    [
      'Super, Alt and S held, released, then Enter',
      [down('MetaLeft'), down('AltLeft'), down('KeyS'), up, up, up, down('Enter')],
      ['Cmd+Alt+KeyS'],
    ],
    [
      'the Super key as WebKitGTK names it on X11',
      [down('OSLeft'), down('AltLeft'), down('KeyJ'), down('Enter')],
      ['Cmd+Alt+KeyJ'],
    ],
    [
      'right-hand modifiers and a held key repeating',
      [down('ControlRight'), down('ShiftRight'), down('KeyK'), down('KeyK'), down('Enter')],
      ['Control+Shift+KeyK'],
    ],
  ])('commits %s', (_name, events, commits) => {
    expect(play(events).commits).toEqual(commits);
  });

  it.each([
    ['a single key pressed and released', [down('KeyS'), up], IDLE],
    ['Backspace, then its release', [down('AltLeft'), down('KeyS'), down('Backspace'), up], IDLE],
    [
      'the field losing the focus',
      [down('AltLeft'), down('KeyS'), { type: 'blur' } as const],
      IDLE,
    ],
    [
      'releases once two keys were held',
      [down('AltLeft'), down('KeyS'), up, up],
      { editMode: true, keys: ['AltLeft', 'KeyS'], refused: false },
    ],
  ])('ends or keeps recording after %s', (_name, events, state) => {
    expect(play(events)).toEqual({ state, commits: [] });
  });

  it.each([
    ['Enter with nothing recorded', [down('Enter')]],
    ['a key without a modifier', [down('KeyS'), down('Enter')]],
    ['the key before its modifiers', [down('KeyS'), down('AltLeft'), down('Enter')]],
    ['modifiers only', [down('ControlLeft'), down('AltLeft'), down('Enter')]],
    ['two keys', [down('AltLeft'), down('KeyA'), down('KeyB'), down('Enter')]],
  ])('refuses %s and keeps the recorder open', (_name, events) => {
    const { state, commits } = play(events);
    expect(commits).toEqual([]);
    expect(state).toMatchObject({ editMode: true, refused: true });
    // The next key clears the mark.
    expect(recorderStep(state, down('ShiftLeft')).next.refused).toBe(false);
  });
});

describe('shortcut names', () => {
  it.each([
    ['Cmd+Alt+S', '⌘ ⌥ S'],
    ['Control+Shift+KeyK', '⌃ ⇧ K'],
    ['Cmd+Alt+Digit1', '⌘ ⌥ Digit1'],
  ])('%s shows as %s', (hotkey, label) => {
    expect(shortcutLabel(hotkey)).toBe(label);
  });

  it('shows recorded codes joined by " + "', () => {
    expect(recordedLabel(['MetaRight', 'AltLeft', 'KeyS'])).toBe('⌘ + ⌥ + S');
    expect(recordedLabel(['OSRight', 'KeyS'])).toBe('⌘ + S');
    expect(['super', 'Meta', 'ShiftLeft', 'KeyKey'].map(getSymbol)).toEqual(['⌘', '⌘', '⇧', 'Key']);
  });

  it('takes modifiers then one key as usable', () => {
    expect(isUsableShortcut(['ShiftLeft', 'F5'])).toBe(true);
    expect(isUsableShortcut(['MetaLeft', 'AltRight', 'Space'])).toBe(true);
  });
});
