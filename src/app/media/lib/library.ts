// Making sure a tool archive is installed before a job needs it: the tool library's install,
// which does nothing but a presence test when the archive is there.
import { downloadLib } from '../../../tray/lib/commands/toolLibrary';

/** Installs the archive `name` when missing. */
export const installLibrary = (name: string): Promise<void> => downloadLib(name);
