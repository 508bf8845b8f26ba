// Making sure a tool archive is installed before a job needs it.
import { fs } from '../../../framework';
import { libraryPath } from './toolPaths';

export type LibraryInstaller = (name: string) => Promise<unknown>;

/** Until the tool library's installer is wired in, a missing archive is a failure. */
let installer: LibraryInstaller = async (name) => {
  if (!(await fs.exists(await libraryPath(name))))
    throw new Error(`Library ${name} is not installed`);
};

/** Sets the function that installs an archive by name (the tool library's `downloadLib`). */
export function setLibraryInstaller(install: LibraryInstaller): void {
  installer = install;
}

/** Installs the archive `name` when missing. */
export const installLibrary = (name: string): Promise<unknown> => installer(name);
