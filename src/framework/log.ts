// The log plugin: one record per call, written by the native side to standard output and to the
// program's log file.
import { invoke } from './core';

/** Levels as the native log numbers them. */
export const LOG_LEVEL = { error: 1, warn: 2, info: 3, debug: 4, trace: 5 } as const;

export type LogLevelName = keyof typeof LOG_LEVEL;

/** Hands one record to the native log; resolves once it is taken, never waits for the disk. */
export const writeLog = (level: LogLevelName, message: string): Promise<void> =>
  invoke<void>('plugin:log|log', { level: LOG_LEVEL[level], message });
