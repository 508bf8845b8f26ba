// Where temporary files go and how a finished one reaches its place. Nothing is cached: the
// stored settings are read and the folder tested anew at every call.
import { fs, path } from '../framework';
import { randomId } from './ids';
import { info } from './log';
import { hideFromLog, loggedPath } from './logPaths';
import { isSettingsRecord } from './settings';
import { store } from './store';

/**
 * The temporary folder: the stored `tempFolder`, created (one level) when missing and returned
 * exactly as stored. Without a stored settings record, the system's temporary folder, with
 * nothing written. When the stored folder cannot be used (empty, outside the allowed scope,
 * parent missing, creation refused) the system's folder is written back into the settings
 * record as it is stored at that moment, and returned.
 */
export async function getTempDir(): Promise<string> {
  const folder = await findTempDir();
  // The files there are named after the user's.
  hideFromLog({ folders: [folder] });
  return folder;
}

async function findTempDir(): Promise<string> {
  const settings = await store.get('settings');
  if (!isSettingsRecord(settings)) return path.tempDir();
  const folder = settings.tempFolder;
  if (typeof folder === 'string' && folder !== '' && (await ensureFolder(folder))) return folder;

  const fallback = await path.tempDir();
  const current = await store.get('settings');
  await store.set('settings', {
    ...(isSettingsRecord(current) ? current : {}),
    tempFolder: fallback,
  });
  return fallback;
}

/** True when `folder` exists or could be made; a folder made meanwhile by another call counts. */
async function ensureFolder(folder: string): Promise<boolean> {
  try {
    if (await fs.exists(folder)) return true;
    await fs.mkdir(folder);
    return true;
  } catch {
    // Lost a race with a parallel call that made it first: still ours to use.
    return fs.exists(folder).catch(() => false);
  }
}

/** The path of `filename` in the temporary folder, with exactly one "/" between them. */
export async function getTempFile(filename: string): Promise<string> {
  const folder = await getTempDir();
  return folder.endsWith('/') ? `${folder}${filename}` : `${folder}/${filename}`;
}

/**
 * A name beside `target`, private to one write: short, so it fits wherever the target's name
 * does, however long that is. Not a hidden name: the pages' file-system scope never reaches
 * hidden files.
 */
export function partialPath(target: string): string {
  return `${target.slice(0, target.lastIndexOf('/') + 1)}${randomId(12)}.partial`;
}

/**
 * Moves the file `from` onto `to`, replacing what is there in one step, so `to` never holds a
 * partial file. Within one file system that is a rename; the temporary folder may lie on
 * another one, and then the file is copied to a private name beside `to` and that copy
 * renamed. A failed copy leaves the source alone and removes the partial copy; a failed
 * removal of the source leaves both.
 */
export async function moveFile(from: string, to: string): Promise<void> {
  info(`Moving ${loggedPath(from)} to ${loggedPath(to)}`);
  try {
    await fs.rename(from, to);
    return;
  } catch {
    // Another file system, as a rule: copy beside the target, then rename.
  }
  const partial = partialPath(to);
  try {
    await fs.copyFile(from, partial);
    await fs.rename(partial, to);
  } catch (failure) {
    await fs.remove(partial).catch(() => undefined);
    throw failure;
  }
  await fs.remove(from);
}

/**
 * Removes the given video thumbnails; never fails. Each row keeps the path of its own picture,
 * so removing one row cannot take another's. Only files directly in the temporary folder go:
 * a path from anywhere else is no thumbnail of ours.
 */
export async function removeThumbnail(thumbnails: readonly string[]): Promise<void> {
  const folder = await getTempDir().catch(() => undefined);
  if (folder === undefined) return;
  const base = folder.endsWith('/') ? folder : `${folder}/`;
  await Promise.allSettled(
    thumbnails
      .filter((thumbnail) => {
        const name = thumbnail.slice(base.length);
        return thumbnail.startsWith(base) && name !== '' && !name.includes('/');
      })
      .map((thumbnail) => fs.remove(thumbnail)),
  );
}
