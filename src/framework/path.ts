// Path functions and the user's and application's folders, answered by the native side.
import { invoke } from './core';

/**
 * The folders a page can name by number: for the `baseDir` options of the file-system
 * functions and for `resolveDirectory`. The numbers are shared with the native side.
 */
export enum BaseDirectory {
  Audio = 1,
  Cache = 2,
  Config = 3,
  Data = 4,
  LocalData = 5,
  Document = 6,
  Download = 7,
  Picture = 8,
  Public = 9,
  Video = 10,
  Resource = 11,
  Temp = 12,
  AppConfig = 13,
  AppData = 14,
  AppLocalData = 15,
  AppCache = 16,
  AppLog = 17,
  Desktop = 18,
  Executable = 19,
  Font = 20,
  Home = 21,
  Runtime = 22,
  Template = 23,
}

/** The separator of path components. */
export const sep = '/';
/** The separator of paths in a list such as PATH. */
export const delimiter = ':';

/** The folder `directory`, with `path` joined below it when given. */
export const resolveDirectory = (directory: BaseDirectory, path?: string): Promise<string> =>
  invoke<string>('plugin:path|resolve_directory', { directory, path });

export const audioDir = (): Promise<string> => resolveDirectory(BaseDirectory.Audio);
export const cacheDir = (): Promise<string> => resolveDirectory(BaseDirectory.Cache);
export const configDir = (): Promise<string> => resolveDirectory(BaseDirectory.Config);
export const dataDir = (): Promise<string> => resolveDirectory(BaseDirectory.Data);
export const localDataDir = (): Promise<string> => resolveDirectory(BaseDirectory.LocalData);
export const documentDir = (): Promise<string> => resolveDirectory(BaseDirectory.Document);
export const downloadDir = (): Promise<string> => resolveDirectory(BaseDirectory.Download);
export const pictureDir = (): Promise<string> => resolveDirectory(BaseDirectory.Picture);
export const publicDir = (): Promise<string> => resolveDirectory(BaseDirectory.Public);
export const videoDir = (): Promise<string> => resolveDirectory(BaseDirectory.Video);
export const resourceDir = (): Promise<string> => resolveDirectory(BaseDirectory.Resource);
/** The application's private temporary folder (no trailing "/"). */
export const tempDir = (): Promise<string> => resolveDirectory(BaseDirectory.Temp);
export const appConfigDir = (): Promise<string> => resolveDirectory(BaseDirectory.AppConfig);
export const appDataDir = (): Promise<string> => resolveDirectory(BaseDirectory.AppData);
export const appLocalDataDir = (): Promise<string> => resolveDirectory(BaseDirectory.AppLocalData);
export const appCacheDir = (): Promise<string> => resolveDirectory(BaseDirectory.AppCache);
export const appLogDir = (): Promise<string> => resolveDirectory(BaseDirectory.AppLog);
export const desktopDir = (): Promise<string> => resolveDirectory(BaseDirectory.Desktop);
export const executableDir = (): Promise<string> => resolveDirectory(BaseDirectory.Executable);
export const fontDir = (): Promise<string> => resolveDirectory(BaseDirectory.Font);
export const homeDir = (): Promise<string> => resolveDirectory(BaseDirectory.Home);
export const runtimeDir = (): Promise<string> => resolveDirectory(BaseDirectory.Runtime);
export const templateDir = (): Promise<string> => resolveDirectory(BaseDirectory.Template);

/** A path below the application's resource folder. */
export const resolveResource = (path: string): Promise<string> =>
  resolveDirectory(BaseDirectory.Resource, path);

/** Joins the parts with "/"; an absolute part starts over; the result is normalised. */
export const join = (...paths: string[]): Promise<string> =>
  invoke<string>('plugin:path|join', { paths });

/** Like `join`, made absolute against the program's working folder when no part is absolute. */
export const resolve = (...paths: string[]): Promise<string> =>
  invoke<string>('plugin:path|resolve', { paths });

/** Folds "." and "name/.." and doubled "/" without touching the disk; "" becomes ".". */
export const normalize = (path: string): Promise<string> =>
  invoke<string>('plugin:path|normalize', { path });

/** The last component; without `ext` (e.g. ".jpg") when it ends with it. Rejects for "/". */
export const basename = (path: string, ext?: string): Promise<string> =>
  invoke<string>('plugin:path|basename', { path, ext });

/** Everything before the last component ("." for a bare name). Rejects for "/". */
export const dirname = (path: string): Promise<string> =>
  invoke<string>('plugin:path|dirname', { path });

/**
 * The text after the last "." of the last component, without the dot ("" for "name.").
 * Rejects with "path does not have an extension" for "README" or ".profile".
 */
export const extname = (path: string): Promise<string> =>
  invoke<string>('plugin:path|extname', { path });

export const isAbsolute = (path: string): Promise<boolean> =>
  invoke<boolean>('plugin:path|is_absolute', { path });
