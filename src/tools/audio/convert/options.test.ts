import { describe, expect, it } from 'vitest';
import { audioTargetAfterIntake, audioTargets } from './options';

describe('Convert Audio targets', () => {
  it.each([
    [[], [], 'mp3'],
    [['mp3'], ['mp3'], 'wav'],
    [['wav', 'mp3', 'flac'], ['mp3', 'wav'], 'm4a'],
    [['mp3', 'wav', 'm4a', 'aac', 'ogg'], ['mp3', 'wav', 'm4a', 'aac', 'ogg'], 'mp3'],
  ])('listing %j disables %j and selects %s', (seen, disabled, selected) => {
    const off = audioTargets(seen)
      .filter((choice) => choice.disabled)
      .map((choice) => choice.value);
    expect(off).toEqual(disabled);
    expect(audioTargetAfterIntake(seen)).toBe(selected);
  });
});
