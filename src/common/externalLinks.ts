// Addresses outside the program (the web site, the community chat, support mail) open in the
// user's own browser or mail program, never in a window of ours.
import { openAddress } from '../framework';
import { getErrorMessage } from './errors';
import { error } from './log';

/** Opens `address` with the desktop's default handler; a failure is logged. */
export function openExternal(address: string): void {
  openAddress(address).catch((failure: unknown) => {
    error(`Error opening ${address}: ${getErrorMessage(failure)}`);
  });
}

/** The host name of a web address, for showing it as a link's text; none for a non-address. */
export function hostName(address: string): string | undefined {
  try {
    return new URL(address).hostname || undefined;
  } catch {
    return undefined;
  }
}
