// Where the outputs of a file action go: the output-folder choices and their folder paths.
import { path } from '../../framework';
import { hideFromLog } from '../../common/logPaths';
import { SAME_FOLDER } from '../../common/paths';

/** The choices of every tool's output-folder control, in order; the last opens a dialog. */
export const folders = [SAME_FOLDER, 'Desktop', 'Documents', 'Downloads', 'Choose from Finder'];

const USER_FOLDERS: Readonly<Record<string, () => Promise<string>>> = {
  Desktop: path.desktopDir,
  Documents: path.documentDir,
  Downloads: path.downloadDir,
};

/**
 * The folder path of an output-folder choice: the input's own folder for "Same folder" (empty
 * without an input, or for an input directly in the root), the user's folders of the three
 * names, and any other value unchanged. Nothing is tested or created.
 */
export async function getOutputDir(outputFolder: string, file?: string): Promise<string> {
  const folder = await outputDirOf(outputFolder, file);
  hideFromLog({ folders: [folder] });
  return folder;
}

async function outputDirOf(outputFolder: string, file?: string): Promise<string> {
  if (outputFolder === SAME_FOLDER) {
    if (file === undefined || file === '') return '';
    return file.slice(0, Math.max(file.lastIndexOf('/'), 0));
  }
  const userFolder = USER_FOLDERS[outputFolder];
  return userFolder === undefined ? outputFolder : userFolder();
}

/** The path of `name` in `folder`; the empty folder stands for the root. */
export const joinOutput = (folder: string, name: string): string =>
  folder.endsWith('/') ? `${folder}${name}` : `${folder}/${name}`;
