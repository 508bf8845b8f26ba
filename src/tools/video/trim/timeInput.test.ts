import { describe, expect, it } from 'vitest';
import { fieldMaxima, joinTime, keyAllowed, splitTime, stepField, typeField } from './timeInput';

const MAX = '00:02:05';
const time = (value: string) => splitTime(value);

describe('the time entry', () => {
  it('steps with Up and Down, wrapping and holding the seconds below the maximum', () => {
    let fields = time('00:00:30');
    fields = stepField(fields, 1, 1, MAX);
    expect(joinTime(fields)).toBe('00:01:30');
    fields = stepField(fields, 1, 1, MAX);
    expect(joinTime(fields)).toBe('00:02:05');
    fields = stepField(fields, 1, 1, MAX);
    expect(joinTime(fields)).toBe('00:00:05');
  });

  it.each([
    ['Up on 59 wraps to 00', '00:00:59', 2, 1, undefined, '00:00:00'],
    ['Down on 00 gives the maximum', '00:00:00', 2, -1, undefined, '00:00:59'],
    ['Down on 00 at the maximum minute', '00:02:00', 2, -1, MAX, '00:02:05'],
    ['an empty field counts as 0', '00::10', 1, 1, undefined, '00:01:10'],
    ['hours of a short video stay 00', '00:01:00', 0, 1, MAX, '00:01:00'],
  ])('%s', (_, start, index, delta, max, expected) => {
    expect(joinTime(stepField(time(start), index, delta as 1 | -1, max))).toBe(expected);
  });

  it.each([
    ['a digit above the maximum minutes', '00::05', 1, '9', MAX, '00:02:05'],
    ['"005" leaves 05', '00:00:', 2, '005', undefined, '00:00:05'],
    ['a third digit after 12 keeps 12', '00:00:', 2, '123', undefined, '00:00:12'],
    ['a leading 0 gives way to the next digits', '00:00:', 2, '045', undefined, '00:00:45'],
    ['... unless they pass the maximum', '00:02:', 2, '017', MAX, '00:02:05'],
    ['a digit within the maximum', '00:00:', 2, '7', undefined, '00:00:7'],
  ])('typing: %s', (_, start, index, text, max, expected) => {
    expect(typeField(time(start), index, text, max).join(':')).toBe(expected);
  });

  it('rebuilds the value only when no field is empty', () => {
    expect(joinTime(['00', '', '05'])).toBeUndefined();
    expect(joinTime(['01', '02', '03'])).toBe('01:02:03');
  });

  it('holds minutes and seconds to the maximum only at its hours and minutes', () => {
    expect(fieldMaxima(time('00:01:00'), MAX)).toEqual([0, 2, 59]);
    expect(fieldMaxima(time('00:02:00'), MAX)).toEqual([0, 2, 5]);
    expect(fieldMaxima(time('01:02:00'), MAX)).toEqual([0, 59, 59]);
    expect(fieldMaxima(time('01:02:00'))).toEqual([59, 59, 59]);
  });

  it('lets digits and the moving keys through, nothing else', () => {
    expect(['7', 'Backspace', 'Tab', 'ArrowLeft', 'ArrowUp'].every(keyAllowed)).toBe(true);
    expect(['a', '-', '.', ' ', 'Enter', 'e'].some(keyAllowed)).toBe(false);
  });
});
