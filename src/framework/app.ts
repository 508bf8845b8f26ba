// The application's identity as the native side knows it.
import { invoke } from './core';

/** The product name of the package. */
export const getName = (): Promise<string> => invoke<string>('plugin:app|name');

/** The package version text, e.g. "1.2.3". */
export const getVersion = (): Promise<string> => invoke<string>('plugin:app|version');

/** The version of the framework layer the program is built on. */
export const getFrameworkVersion = (): Promise<string> =>
  invoke<string>('plugin:app|framework_version');
