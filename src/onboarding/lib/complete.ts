// The end of the wizard, after the downloads or after "Skip Download".
import { commands } from '../../framework';
import { DEFAULT_SETTINGS } from '../../common/settings';
import { sendSignal } from '../../common/signals';

/** Announces the end and registers the default shortcut; neither is waited for or looked at. */
export function completeOnboarding(): void {
  void sendSignal('ONBOARDING_END');
  commands.registerHotkey(DEFAULT_SETTINGS.hotkey).catch(() => undefined);
}
