import { getErrorMessage } from '../../common/errors';
import { error } from '../../common/log';
import { openSettings } from '../../common/windows';

/** Opens the settings window on its General tab, or brings an open one there. */
export function openGeneralSettings(): void {
  openSettings('General').catch((failure: unknown) => {
    error(`Error opening settings: ${getErrorMessage(failure)}`);
  });
}
