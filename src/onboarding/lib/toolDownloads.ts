// The download step's services in the program: the tool library, the download retry and the
// user's Desktop.
import { path } from '../../framework';
import { isOnline } from '../../common/network';
import { tryDownload } from '../../common/tryDownload';
import { downloadLib, downloadWebp } from '../../engine/library/toolLibrary';
import { WEBP, writeDefaultSettings, type DownloadServices } from './download';

export const toolDownloads: DownloadServices = {
  isOnline,
  tryDownload: (install) => tryDownload(install),
  install: (archive) => (archive === WEBP ? downloadWebp() : downloadLib(archive)),
  writeDefaultSettings: () => writeDefaultSettings(() => path.desktopDir()),
};
