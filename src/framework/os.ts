// Facts about the system the program runs on.
import { invoke } from './core';

const os = <T>(name: string): Promise<T> => invoke<T>(`plugin:os|${name}`);

/** Processor architecture, e.g. "x86_64". */
export const arch = (): Promise<string> => os<string>('arch');
/** Extension of executable files: "" on Linux. */
export const exeExtension = (): Promise<string> => os<string>('exe_extension');
/** "unix" on Linux. */
export const family = (): Promise<string> => os<string>('family');
/**
 * The user's language as a language tag ("de-DE"), taken from the locale environment;
 * "en-US" for the C locale or none.
 */
export const locale = (): Promise<string> => os<string>('locale');
/** "linux". */
export const type = (): Promise<string> => os<string>('os_type');
/** "linux". */
export const platform = (): Promise<string> => os<string>('platform');
/** The distribution's version (e.g. "12"), or the kernel release where it names none. */
export const version = (): Promise<string> => os<string>('version');
