import { describe, expect, it } from 'vitest';
import type { WindowControl } from '../framework';
import { controlSides } from './windowControls';

const ALL: WindowControl[] = ['close', 'minimize', 'maximize'];

describe('controlSides', () => {
  it.each<[string, string, WindowControl[], WindowControl[], WindowControl[]]>([
    ['GTK default', 'menu:minimize,maximize,close', ALL, [], ['minimize', 'maximize', 'close']],
    ['left side', 'close,minimize,maximize:', ALL, ['close', 'minimize', 'maximize'], []],
    ['both sides', 'close:maximize', ALL, ['close'], ['maximize']],
    ['without a colon everything is left', 'close,minimize', ALL, ['close', 'minimize'], []],
    [
      'a window that cannot grow',
      'menu:minimize,maximize,close',
      ['close', 'minimize'],
      [],
      ['minimize', 'close'],
    ],
    ['unknown names and blanks', 'icon, appmenu :spacer, close ,', ALL, [], ['close']],
    ['a name twice shows once', 'close:close,minimize', ALL, ['close'], ['minimize']],
    ['an empty layout', '', ALL, [], []],
    ['a colon only', ':', ALL, [], []],
  ])('%s', (_, layout, controls, start, end) => {
    expect(controlSides({ layout, controls })).toEqual({ start, end });
  });

  it('draws no buttons where the window manager draws the title bar', () => {
    expect(controlSides(null)).toEqual({ start: [], end: [] });
  });
});
