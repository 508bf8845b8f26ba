import { describe, expect, it } from 'vitest';
import { SHORTCUT_EVENT, register, unregister } from './globalShortcut';
import type { ShortcutEvent } from './globalShortcut';
import { installFakeBridge } from './testing/fakeBridge';
import type { FakeBridge } from './testing/fakeBridge';

// Answers the way the native table does: one id per text, ids chosen by the test.
function nativeTable(fw: FakeBridge, ids: Record<string, number>): void {
  const answer = (args: Record<string, unknown>) =>
    (args['shortcuts'] as string[]).map((shortcut) => ({ shortcut, id: ids[shortcut] }));
  fw.handle('plugin:global-shortcut|register', answer);
  fw.handle('plugin:global-shortcut|unregister', answer);
}

const press = (shortcut: string, id: number): ShortcutEvent => ({
  shortcut,
  id,
  state: 'Pressed',
});

describe('global shortcuts', () => {
  it('sends the texts as a list and calls each handler for its own presses only', async () => {
    const fw = installFakeBridge('settings');
    nativeTable(fw, { 'Cmd+Alt+S': 1, 'Ctrl+K': 2, 'Ctrl+J': 3 });
    const heard: string[] = [];
    await register('Cmd+Alt+S', (e) => heard.push(`first:${e.shortcut}`));
    await register(['Ctrl+K', 'Ctrl+J'], (e) => heard.push(`second:${e.shortcut}`));
    expect(fw.calls.map((c) => c.args)).toEqual([
      { shortcuts: ['Cmd+Alt+S'] },
      { shortcuts: ['Ctrl+K', 'Ctrl+J'] },
    ]);

    fw.deliver(SHORTCUT_EVENT, press('Ctrl+K', 2));
    fw.deliver(SHORTCUT_EVENT, press('Cmd+Alt+S', 1));
    // Registered by another page or the native side: not this page's handler.
    fw.deliver(SHORTCUT_EVENT, press('Alt+F1', 99));
    expect(heard).toEqual(['second:Ctrl+K', 'first:Cmd+Alt+S']);
    expect(fw.listenerCount(SHORTCUT_EVENT)).toBe(1);

    await unregister(['Ctrl+K', 'Ctrl+J', 'Cmd+Alt+S']);
    fw.deliver(SHORTCUT_EVENT, press('Cmd+Alt+S', 1));
    expect(heard).toHaveLength(2);
    expect(fw.listenerCount(SHORTCUT_EVENT)).toBe(0);
  });

  it('keeps no handler when the registration is refused', async () => {
    const fw = installFakeBridge('settings');
    fw.handle('plugin:global-shortcut|register', () => {
      throw 'shortcut `Ctrl+K` cannot be registered: already grabbed by another program';
    });
    const heard: ShortcutEvent[] = [];
    await expect(register('Ctrl+K', (e) => heard.push(e))).rejects.toBe(
      'shortcut `Ctrl+K` cannot be registered: already grabbed by another program',
    );
    fw.deliver(SHORTCUT_EVENT, press('Ctrl+K', 2));
    expect(heard).toEqual([]);
  });
});
