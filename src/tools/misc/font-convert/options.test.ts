import { describe, expect, it } from 'vitest';
import { isFontTarget, targetAfterIntake, targetChoices } from './options';

describe('Convert Font targets', () => {
  it.each([
    [[], [], 'ttf'],
    [['woff2'], ['woff2'], 'ttf'],
    [['ttf', 'otf'], ['ttf', 'otf'], 'woff'],
    [['ttf', 'woff'], ['ttf', 'woff'], 'woff2'],
    [['ttf', 'otf', 'woff', 'woff2'], ['ttf', 'woff', 'woff2', 'otf'], 'ttf'],
    [['txt', 'ttf'], ['ttf'], 'woff'],
  ])('listing %j disables %j and selects %s', (seen, disabled, selected) => {
    const choices = targetChoices(seen);
    expect(choices.map((choice) => choice.label)).toEqual(['TTF', 'WOFF', 'WOFF2', 'OTF']);
    expect(choices.filter((choice) => choice.disabled).map((choice) => choice.value)).toEqual(
      disabled,
    );
    expect(targetAfterIntake(seen)).toBe(selected);
  });

  it('takes only its four targets, so a stored odd value runs nothing', () => {
    expect(['ttf', 'otf', 'woff', 'woff2', 'TTF', '', 'svg'].map(isFontTarget)).toEqual([
      true,
      true,
      true,
      true,
      false,
      false,
      false,
    ]);
  });
});
