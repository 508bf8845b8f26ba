// The page's log: every line goes to the page console and to the program's log file, where it
// sits beside the native lines and the other windows' lines.
import { writeLog, type LogLevelName } from '../framework';
import { withoutUserPaths } from './logPaths';
import { maskSecrets } from './secrets';

export type LogLevel = LogLevelName;

const CONSOLE: Record<LogLevel, (message: string) => void> = {
  error: (message) => console.error(message),
  warn: (message) => console.warn(message),
  info: (message) => console.info(message),
  debug: (message) => console.debug(message),
  trace: (message) => console.debug(message),
};

/**
 * Writes `message` unchanged (the native log adds time, source and level) apart from masking
 * known service keys and the user's files: the log file travels with bug reports. The native hand-over is not
 * awaited and its failure is dropped: logging must never break the caller.
 */
export function log(level: LogLevel, message: string): void {
  const text = withoutUserPaths(maskSecrets(message));
  CONSOLE[level](text);
  // Also covers a page opened outside the program, where there is no bridge at all.
  writeLog(level, text).catch(() => undefined);
}

export const error = (message: string): void => log('error', message);
export const warn = (message: string): void => log('warn', message);
export const info = (message: string): void => log('info', message);
export const debug = (message: string): void => log('debug', message);
export const trace = (message: string): void => log('trace', message);
