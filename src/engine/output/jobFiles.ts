// The temporary files of one engine job: every name begins with the job's private id and a
// hyphen, so no two jobs share a path and a job's leftovers can be found and removed.
import { fs } from '../../framework';
import { getTempDir, getTempFile } from '../../common/tempFiles';
import { randomId } from '../../common/ids';

/** A fresh 21-character id for one job. */
export const newJobId = (): string => randomId(21);

/** The job's temporary file for `name`: the private part, "-", the name. */
export const jobTempFile = (id: string, name: string): Promise<string> =>
  getTempFile(`${id}-${name}`);

/**
 * Removes every entry of the temporary folder whose name begins with the job's id (the file
 * the tool wrote and whatever the tool left beside it). Never fails.
 */
export async function removeJobFiles(id: string): Promise<void> {
  try {
    const folder = await getTempDir();
    const entries = await fs.readDir(folder);
    const base = folder.endsWith('/') ? folder : `${folder}/`;
    await Promise.allSettled(
      entries
        .filter((entry) => entry.name.startsWith(id))
        .map((entry) => fs.remove(base + entry.name, { recursive: entry.isDirectory })),
    );
  } catch {
    // Nothing to list: nothing left behind.
  }
}
