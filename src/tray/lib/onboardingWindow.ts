import { commands, WebviewWindow, type Window } from '../../framework';
import { openWindow } from '../../common/windows';

const ONBOARDING = 'onboarding';

/**
 * Opens the onboarding window. It has no title bar to drag, so once it exists it is made
 * movable by its background (the answer is not waited for).
 */
export async function openOnboardingWindow(): Promise<Window> {
  const window = await openWindow('onboarding.html', ONBOARDING, 'Vantorel', {
    width: 616,
    height: 596,
    titleBarStyle: 'transparent',
    decorations: false,
  });
  if (window instanceof WebviewWindow) {
    window.created.then(
      () => void commands.makeMovableByBackground(ONBOARDING).catch(() => undefined),
      () => undefined,
    );
  }
  return window;
}
