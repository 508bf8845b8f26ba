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
