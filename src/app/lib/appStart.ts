// What the tool window does once it is on screen.
import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { store, type StoreManager } from '../../common/store';
import { APP_READY_EVENT } from '../../common/windows';
import { emit } from '../../framework';
import { closeSplash } from '../../tray/lib/closeSplash';

let announced = false;

/**
 * Closes the splash window, reads the user's name and then tells every window that the tool
 * window is ready. The announcement goes out once per page, however often this runs (React
 * runs mount effects twice in development). Answers the stored name, if any.
 */
export async function startToolWindow(source: StoreManager = store): Promise<unknown> {
  // A splash that cannot be closed is no reason to hold up the window.
  void closeSplash().catch(() => undefined);
  // The openers wait for the announcement to hand over their request: it must go out even
  // when the name cannot be read.
  const name = await source.get('name').catch(() => undefined);
  if (!announced) {
    announced = true;
    await emit(APP_READY_EVENT).catch((failure: unknown) =>
      error(`Could not announce the tool window: ${getErrorMessage(failure)}`),
    );
  }
  return name;
}
