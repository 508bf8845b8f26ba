import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createHoverIntent, type HoverIntent } from './hoverIntent';

type Step = keyof Omit<HoverIntent, 'dispose'> | number;

/** Runs steps (intent calls, or a number of milliseconds to wait) and records open changes. */
function run(delays: { openDelay: number; closeDelay: number }, steps: Step[]): boolean[] {
  const changes: boolean[] = [];
  const intent = createHoverIntent(delays, (open) => changes.push(open));
  for (const step of steps) {
    if (typeof step === 'number') vi.advanceTimersByTime(step);
    else intent[step]();
  }
  vi.runAllTimers();
  return changes;
}

describe('createHoverIntent', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const none = { openDelay: 0, closeDelay: 0 };
  const slow = { openDelay: 300, closeDelay: 200 };

  it.each<[string, { openDelay: number; closeDelay: number }, Step[], boolean[]]>([
    ['defaults open at once on hover', none, ['enter'], [true]],
    // Leaving the trigger and entering the bubble come from one pointer move.
    [
      'stays open while the pointer moves onto the bubble',
      none,
      ['enter', 'leave', 'enter'],
      [true],
    ],
    [
      'closes once the pointer has left both',
      none,
      ['enter', 'leave', 'enter', 'leave'],
      [true, false],
    ],
    ['a short visit never opens', slow, ['enter', 100, 'leave'], []],
    [
      'coming back within the close delay keeps it open',
      slow,
      ['enter', 300, 'leave', 150, 'enter'],
      [true],
    ],
    ['Escape or a press closes at once', slow, ['enter', 300, 'close'], [true, false]],
  ])('%s', (_name, delays, steps, changes) => {
    expect(run(delays, steps)).toEqual(changes);
  });

  it('opens after exactly the open delay, not before', () => {
    const changes: boolean[] = [];
    const intent = createHoverIntent(slow, (open) => changes.push(open));
    intent.enter();
    vi.advanceTimersByTime(299);
    expect(changes).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(changes).toEqual([true]);
  });
});
