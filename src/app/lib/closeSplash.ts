// The splash window stays up until the program's first real window is there.
import { getWindow } from '../../framework';

/** Closes the window labelled `splash` when it is open; nothing otherwise. */
export async function closeSplash(): Promise<void> {
  const splash = await getWindow('splash');
  await splash?.close();
}
