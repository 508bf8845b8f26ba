import { describe, expect, it } from 'vitest';
import { DEFAULT_SETTINGS, withDefaultSettings } from './settings';

describe('settings record', () => {
  it('has the defaults in their order', () => {
    expect(Object.entries(DEFAULT_SETTINGS)).toEqual([
      ['default', true],
      ['enableHotkey', true],
      ['hotkey', 'Cmd+Alt+S'],
      ['launchOnStartup', false],
      ['enableAutoUpdate', true],
      ['autoLaunchToggled', false],
      ['enableAutoStart', false],
      ['tempFolder', ''],
    ]);
  });

  it.each([
    ['nothing stored', undefined, DEFAULT_SETTINGS],
    ['a stored null', null, DEFAULT_SETTINGS],
    ['a list', [1, 2], DEFAULT_SETTINGS],
    [
      'a partial record: stored fields win, missing ones default',
      { enableAutoStart: true, tempFolder: '/home/ann/tmp' },
      { ...DEFAULT_SETTINGS, enableAutoStart: true, tempFolder: '/home/ann/tmp' },
    ],
    [
      'a stored false over a true default',
      { enableHotkey: false, default: false },
      { ...DEFAULT_SETTINGS, enableHotkey: false, default: false },
    ],
    ['unknown fields survive', { extra: 1 }, { ...DEFAULT_SETTINGS, extra: 1 }],
  ])('completes %s', (_case, stored, expected) => {
    expect(withDefaultSettings(stored)).toEqual(expected);
  });

  it('hands out a record the caller may change without touching the defaults', () => {
    const record = withDefaultSettings(undefined);
    record.hotkey = 'Ctrl+K';
    expect(DEFAULT_SETTINGS.hotkey).toBe('Cmd+Alt+S');
  });
});
