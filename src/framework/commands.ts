// Typed wrappers for the program's own native commands, one thin function each.
import { invoke } from './core';

/** Processor architecture the program was built for, e.g. "x86_64". */
export const getSystemArchitecture = (): Promise<string> =>
  invoke<string>('get_system_architecture');

/**
 * The text of a list file that the file-manager integration left in the hand-over folder: the
 * paths a file-manager action hands over, one per line. Refused for any file elsewhere, for a
 * link, and for a file the user does not own.
 */
export const readHandOverList = (path: string): Promise<string> =>
  invoke<string>('read_hand_over_list', { path });

/** The installation's value of the service key `key`, or null when it provides none. */
export const getConstantValue = (key: string): Promise<string | null> =>
  invoke<string | null>('get_constant_value', { key });

/** The system language as a language tag ("de-DE"); "en-US" when none is set. Never fails. */
export const getLocale = (): Promise<string> => invoke<string>('get_locale');

/** The machine's model name, or null when it cannot be read. */
export const getDeviceModel = (): Promise<string | null> =>
  invoke<string | null>('get_mac_device_model');

/** Lets the user move the window `label` by dragging anywhere on its background. */
export const makeMovableByBackground = (label: string): Promise<null> =>
  invoke<null>('make_movable_by_background', { label });

/**
 * Runs a program of the tool library to its end and answers [stdout, stderr]. Fails with
 * "Failed to execute process: ..." when it cannot start, and with "Command failed with status:
 * ..." (status, a line break, "Stderr: " and its error output) when it does not end with code 0.
 * A run the program stopped fails with "Command stopped at its time limit" or "Command
 * cancelled", then a line break, "Stderr: " and its error output so far. With `runId`,
 * `cancelRun` can stop it; it ends anyway when its window closes.
 */
export const runBin = (
  bin: string,
  args: readonly string[],
  runId?: string,
): Promise<[string, string]> =>
  invoke<[string, string]>('run_bin', runId === undefined ? { bin, args } : { bin, args, runId });

/**
 * Cancels the run this window named `runId` (a `runBin` or a shell command's `runId` option):
 * a waiting run never starts, a running one is ended with every process it started. Answers
 * false when there is no such run (it has ended already). Other windows' runs are out of reach.
 */
export const cancelRun = (runId: string): Promise<boolean> =>
  invoke<boolean>('cancel_run', { runId });

/** The video platform's information about the video at `url`, as JSON text. */
export const getVideoInfo = (url: string): Promise<string> =>
  invoke<string>('get_video_info', { url });

/** The picture at the http or https address `url` as a data URL. */
export const fetchImageAsBase64 = (url: string): Promise<string> =>
  invoke<string>('fetch_image_as_base64', { url });

/**
 * Registers `hotkey` as the shortcut that toggles the tray panel, releasing `oldHotkey` first
 * when given. Rejects with a text that starts "Failed to parse hotkey", "Failed to register
 * hotkey" or "Failed to unregister old hotkey".
 */
export const registerHotkey = (hotkey: string, oldHotkey?: string): Promise<null> =>
  invoke<null>('register_hotkey', oldHotkey === undefined ? { hotkey } : { hotkey, oldHotkey });

/** Has the file manager show the files, selected, in their folders. */
export const highlightFilesInFinder = (filePaths: readonly string[]): Promise<null> =>
  invoke<null>('highlight_files_in_finder', { filePaths });

/**
 * Unpacks the tool archive at `source` into `dst`, a folder directly inside the tool library
 * (`lib` of the application-data folder), replacing what stands there whole. Only archives whose
 * SHA-256 the installation lists for that folder's name are unpacked; the refusal, the system's
 * text for a source that cannot be opened, or the unpacker's one-line reason is the failure.
 */
export const decompress = (source: string, dst: string): Promise<null> =>
  invoke<null>('decompress', { source, dst });

/** The formats `readPictureInfo` reads; "raw" is any camera's raw file (DNG, NEF, CR2, RAF, ...). */
export type PictureFormat =
  | 'jpeg'
  | 'png'
  | 'gif'
  | 'webp'
  | 'bmp'
  | 'tiff'
  | 'heic'
  | 'heif'
  | 'avif'
  | 'raw'
  | 'ico'
  | 'pnm';

/**
 * The turn from a picture's stored pixels to the picture as seen, numbered as EXIF numbers it:
 * 1 upright, 2 mirrored left-right, 3 turned 180°, 4 mirrored top-bottom, 5 transposed, 6 turned
 * 90° clockwise, 7 transversed, 8 turned 90° anticlockwise.
 */
export type PictureOrientation = 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8;

/** A picture's size as it is seen (its orientation applied), its orientation and its format. */
export interface PictureInfo {
  readonly width: number;
  readonly height: number;
  readonly orientation: PictureOrientation;
  readonly format: PictureFormat;
}

/**
 * Why a picture's header gave no size: the file cannot be read, is no picture of a known format,
 * has a broken header, or has more pixels (200 million) than anything here decodes.
 */
export type PictureInfoFailureKind = 'unreadable' | 'unsupported' | 'damaged' | 'too-large';

export type PictureInfoAnswer =
  | ({ readonly ok: true } & PictureInfo)
  | {
      readonly ok: false;
      readonly kind: PictureInfoFailureKind;
      /** A plain sentence for the user, without the file's path. */
      readonly message: string;
    };

/**
 * Reads the picture at `path` from its header alone, without decoding it. What the file holds
 * (failures included) is the answer; the call itself fails only with "forbidden path: <path>"
 * for a file the window may not read.
 */
export const readPictureInfo = (path: string): Promise<PictureInfoAnswer> =>
  invoke<PictureInfoAnswer>('read_picture_info', { path });
