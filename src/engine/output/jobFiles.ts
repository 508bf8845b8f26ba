// The temporary files of one engine job: every name begins with the job's private id and a
// hyphen, so no two jobs share a path and a job's leftovers can be found and removed.
import { fs } from '../../framework';
import { getTempDir, getTempFile } from '../../common/tempFiles';
import { randomId } from '../../common/ids';

/** A fresh 21-character id for one job. */
export const newJobId = (): string => randomId(21);

/**
 * The longest name of a job's temporary file, in bytes: well below what any file system takes,
 * so a temporary name never fails where the output's own name (up to 255 bytes) would not.
 */
export const TEMP_NAME_BYTES = 96;

const encoder = new TextEncoder();

/**
 * `name` cut at its start to fit `bytes` (never inside a character): the end, which holds the
 * extension the programs read the format from and what tells a job's files apart, stays.
 */
export function nameTail(name: string, bytes: number): string {
  if (encoder.encode(name).length <= bytes) return name;
  const characters = [...name];
  let kept = '';
  let size = 0;
  for (let i = characters.length - 1; i >= 0; i--) {
    const character = characters[i] ?? '';
    const width = encoder.encode(character).length;
    if (size + width > bytes) break;
    kept = character + kept;
    size += width;
  }
  return kept;
}

/** The job's temporary file for `name`: the private part, "-", the name (its end when long). */
export const jobTempFile = (id: string, name: string): Promise<string> =>
  getTempFile(`${id}-${nameTail(name, TEMP_NAME_BYTES - id.length - 1)}`);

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
