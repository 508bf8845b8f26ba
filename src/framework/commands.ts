// Typed wrappers for the program's own native commands, one thin function each.
import { invoke } from './core';

/** Processor architecture the program was built for, e.g. "x86_64". */
export const getSystemArchitecture = (): Promise<string> =>
  invoke<string>('get_system_architecture');
